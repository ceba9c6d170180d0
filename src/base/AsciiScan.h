#pragma once

#include "base/PieceScan.h"

#include <cstddef>

// The length of a run of ASCII bytes (below 0x80), for the checker's look at a file's encoding, where most
// of a file is such runs. Chosen at run time among the same paths as PieceScan: a plain loop over words, SSE2
// and AVX2, which must all give the same result. Reads nothing past the bytes it is given.
namespace AsciiScan {

// How many of the `size` bytes at `data` come before the first byte above 0x7F; `size` when there is none.
using Function = std::size_t (*)(const char *data, std::size_t size);

// The function of `path`, which must be available (PieceScan::Available).
Function For(PieceScan::Path path);
// The fastest available one, chosen at the first call.
Function Best();

} // namespace AsciiScan
