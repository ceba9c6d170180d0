#pragma once

#include "base/TextModeFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

// A test file's bytes as the reader's stream, straight from memory.
inline std::unique_ptr<TextModeFile> MemoryTestFile(std::string bytes)
{
    class Bytes : public TextModeFile::Source {
    public:
        explicit Bytes(std::string bytes)
            : m_bytes(std::move(bytes))
        { }
        std::ptrdiff_t Read(char *buffer, std::size_t size, int &) override
        {
            const std::size_t count = std::min(size, m_bytes.size() - m_at);
            std::memcpy(buffer, m_bytes.data() + m_at, count);
            m_at += count;
            return static_cast<std::ptrdiff_t>(count);
        }

    private:
        std::string m_bytes;
        std::size_t m_at = 0;
    };
    auto file = std::make_unique<TextModeFile>();
    file->Attach(std::make_unique<Bytes>(std::move(bytes)));
    return file;
}
