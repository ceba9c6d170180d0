#include "ConsoleStream.h"

#include "ConsoleOutput.h"

namespace {

// Characters held before they are written: a piece as large as Qt's own text streams write.
constexpr qsizetype PieceSize = 16384;

} // namespace

ConsoleStream::ConsoleStream(std::FILE *stream)
    : m_stream(stream)
{
    m_held.reserve(PieceSize + 256);
}

ConsoleStream::~ConsoleStream()
{
    Flush();
}

ConsoleStream &ConsoleStream::operator<<(const QString &text)
{
    m_held += text;
    return WrittenWhenFull();
}

ConsoleStream &ConsoleStream::operator<<(QChar character)
{
    m_held += character;
    return WrittenWhenFull();
}

ConsoleStream &ConsoleStream::WrittenWhenFull()
{
    if (m_held.size() >= PieceSize)
        Flush();
    return *this;
}

void ConsoleStream::Flush()
{
    if (m_held.isEmpty())
        return;
    WriteConsoleText(m_held, m_stream);
    m_held.resize(0); // keeps its room for the next piece, as clear() would not
    std::fflush(m_stream);
}
