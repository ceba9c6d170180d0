#include "checker/core/CheckedFile.h"

int CheckedFile::Open(const std::string &path)
{
    // As the program opens it: without waiting on a FIFO, and only a regular file, judged on the open file.
    return m_file.Open(path);
}

std::unique_ptr<TextModeFile> CheckedFile::ReaderStream(int &error)
{
    // A second handle on the one open file, so that the stream may close its own.
    RegularFile copy;
    if ((error = m_file.Duplicate(copy)) != 0)
        return nullptr;
    auto file = std::make_unique<TextModeFile>();
    file->Attach(std::move(copy));
    return file;
}

qint64 CheckedFile::ReadAt(qint64 offset, char *buffer, std::size_t size, int &error)
{
    return m_file.ReadAt(offset, buffer, size, error);
}
