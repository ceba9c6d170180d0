#pragma once

#include "base/TextModeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

// A test file's bytes straight from memory; one that fails at its end gives them and then fails as a disk
// error would.
class MemorySource : public TextModeFile::Source {
public:
    enum End { Ends, Fails };
    explicit MemorySource(std::string bytes, End end = Ends)
        : m_bytes(std::move(bytes))
        , m_end(end)
    { }
    std::ptrdiff_t Read(char *buffer, std::size_t size, int &error) override
    {
        if (m_end == Fails && m_at == m_bytes.size()) {
            error = EIO;
            return -1;
        }
        const std::size_t count = std::min(size, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.data() + m_at, count);
        m_at += count;
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    std::string m_bytes;
    End m_end;
    std::size_t m_at = 0;
};

// The reader's stream over a test file's bytes in memory.
inline std::unique_ptr<TextModeFile> MemoryTestFile(std::string bytes)
{
    auto file = std::make_unique<TextModeFile>();
    file->Attach(std::make_unique<MemorySource>(std::move(bytes)));
    return file;
}
