#pragma once

#include <QString>
#include <cstdio>

// Text for a person on standard output or standard error, written through WriteConsoleText (ConsoleOutput.h)
// in pieces of a few thousand characters: a listing of any length is held one piece at a time, and reaches a
// console through its own Unicode output, a file or a pipe as UTF-8. What is held is written by Flush and at
// the end of the stream's life.
class ConsoleStream {
public:
    explicit ConsoleStream(std::FILE *stream);
    ~ConsoleStream();
    ConsoleStream(const ConsoleStream &) = delete;
    ConsoleStream &operator=(const ConsoleStream &) = delete;

    ConsoleStream &operator<<(const QString &text);
    ConsoleStream &operator<<(QChar character);
    void Flush();

private:
    ConsoleStream &WrittenWhenFull();

    std::FILE *m_stream;
    QString m_held;
};
