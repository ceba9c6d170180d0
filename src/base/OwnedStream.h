#pragma once

#include <cstdio>
#include <memory>

// A C library stream with one owner, closed when its owner lets it go: the test file opened again travels
// from the reader to the journal's thread as one, and is closed whichever way it goes.
struct StreamCloser {
    void operator()(std::FILE *stream) const noexcept { std::fclose(stream); }
};
using OwnedStream = std::unique_ptr<std::FILE, StreamCloser>;
