/*
 * Reads bytes from a Source in large chunks, drops CR bytes, cuts at the first Ctrl-Z and hands
 * out lines, copied by Gets or in place by NextCut. Both consume the range from m_begin to m_end
 * of the current buffer and call Refill when it holds too little. Every Attach that is given
 * something to read ends in the one that takes a Source, which closes the old source first. Once
 * m_finished is set, the source is not read again until Close clears the state.
 */
#include "base/TextModeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The file Open opened, read straight through the system.
class FileSource : public TextModeFile::Source {
public:
    explicit FileSource(RegularFile file)
        : m_file(std::move(file))
    { }
    std::ptrdiff_t Read(char *buffer, std::size_t size, int &error) override
    {
        return m_file.Read(buffer, size, error);
    }
    const RegularFile &File() const { return m_file; }

private:
    RegularFile m_file;
};

// A C library stream; its read errors are told as the library's errno values.
class StreamSource : public TextModeFile::Source {
public:
    explicit StreamSource(OwnedStream stream)
        : m_stream(std::move(stream))
    { }
    std::ptrdiff_t Read(char *buffer, std::size_t size, int &error) override
    {
        // Cleared first, so that an error left by an earlier call is not reported as this read's.
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, size, m_stream.get());
        // Bytes that came before a failure are returned first; the error is told by a later call
        // that gets nothing.
        if (got == 0 && std::ferror(m_stream.get())) {
            error = errno != 0 ? errno : EIO;
            return -1;
        }
        return static_cast<std::ptrdiff_t>(got);
    }

private:
    OwnedStream m_stream;
};

} // namespace

TextModeFile::~TextModeFile()
{
    Close();
}

int TextModeFile::OpenRegular(const std::string &path, int &fd)
{
    fd = -1;
    RegularFile file;
    if (const int error = file.Open(path))
        return error;
    return file.ReleaseDescriptor(fd);
}

int TextModeFile::Open(const std::string &path)
{
    Close();
    RegularFile file;
    if (const int error = file.Open(path))
        return error;
    Attach(std::move(file));
    return 0;
}

void TextModeFile::Attach(RegularFile file)
{
    if (!file.IsOpen()) {
        Close();
        return;
    }
    auto source = std::make_unique<FileSource>(std::move(file));
    // The FileSource stays at its heap address when the pointer to it moves, so this stays valid
    // as long as m_source holds it. It is stored only after Attach, whose Close sets m_file to
    // null.
    const RegularFile *opened = &source->File();
    Attach(std::move(source));
    m_file = opened;
}

OwnedStream TextModeFile::OpenAgain() const
{
    if (!m_file)
        return nullptr; // not open, or read from a source that is no file
    RegularFile again;
    if (m_file->OpenAgain(again) != 0)
        return nullptr;
    return again.ReleaseStream();
}

void TextModeFile::Attach(OwnedStream stream)
{
    if (stream)
        Attach(std::make_unique<StreamSource>(std::move(stream)));
    else
        Close();
}

void TextModeFile::Attach(std::unique_ptr<Source> source)
{
    Close();
    if (!source)
        return;
    // Close keeps the buffers, so they are allocated once and serve each file attached later.
    for (auto &buffer : m_buffers) {
        if (!buffer)
            buffer = std::make_unique_for_overwrite<char[]>(BufferSize); // untouched pages cost no memory
    }
    m_data = m_buffers[m_current].get();
    m_source = std::move(source);
}

void TextModeFile::Close()
{
    m_source.reset();
    m_file = nullptr;
    m_begin = m_end = 0;
    m_queued = m_taken = 0;
    m_finished = m_error = m_eof = false;
}

bool TextModeFile::Refill()
{
    static_assert(Carry >= PieceScan::PieceLimit, "the start of a piece must fit in front of a chunk");
    while (!m_finished) {
        if (!m_source) {
            m_finished = true;
            break;
        }
        char *const current = Data();
        char *const other = m_buffers[1 - m_current].get();
        // At most Carry: Gets comes here with nothing unread, NextCut with a piece still shorter
        // than PieceLimit.
        const std::size_t keep = m_end - m_begin;
        // A whole chunk, or what is left before the end or a failed read.
        std::size_t length = 0;
        int readError = 0;
        // A source may return fewer bytes than asked, so one short read is not the end.
        while (length < ChunkSize) {
            const std::ptrdiff_t got = m_source->Read(other + Carry + length, ChunkSize - length, readError);
            if (got <= 0) {
                m_finished = true;
                m_error = got < 0;
                break;
            }
            length += static_cast<std::size_t>(got);
        }
        // Before the Ctrl-Z cut, so a failed read is told even when a Ctrl-Z in the same chunk
        // then clears m_error.
        if (m_readObserver) {
            if (length > 0)
                m_readObserver(std::string_view(other + Carry, length), 0);
            if (m_error)
                m_readObserver(std::string_view(), readError);
        }
        if (const void *ctrlZ = std::memchr(other + Carry, 0x1A, length)) {
            length = static_cast<std::size_t>(static_cast<const char *>(ctrlZ) - (other + Carry));
            m_finished = true;
            m_error = false; // the file ended at the Ctrl-Z, before the failed read
        }
        if (std::memchr(other + Carry, '\r', length)) {
            // The unread bytes move before drop writes over the place where they lie. With 10 of
            // them and Carry 256 they land at 246 to 255, right before the new text at 256. Source
            // and target share a buffer and may overlap, hence memmove.
            std::memmove(current + Carry - keep, current + m_begin, keep);
            length = m_scan.drop(current + Carry, other + Carry, length);
        } else {
            std::memcpy(other + Carry - keep, current + m_begin, keep);
            m_current = 1 - m_current;
            m_data = m_buffers[m_current].get();
        }
        m_begin = Carry - keep;
        m_end = Carry + length;
        // A chunk of nothing but CR bytes leaves no text, and the loop reads the next one.
        if (length > 0)
            return true;
    }
    return false;
}

int TextModeFile::Gets(char *buffer, int size)
{
    if (!buffer || size < 1)
        return -1;
    const auto limit = static_cast<std::size_t>(size - 1);
    std::size_t stored = 0;
    m_queued = m_taken = 0; // cut for Next from where this read starts
    // With size 5, "abcdef" and an LF come as "abcd", then as "ef" with its LF.
    while (stored < limit) {
        if (m_begin == m_end && !Refill()) {
            m_eof = true;
            if (m_error)
                stored = 0; // nothing of a line that a read error cut
            break;
        }
        const char *from = Data() + m_begin;
        std::size_t take = std::min(m_end - m_begin, limit - stored);
        if (const void *lf = std::memchr(from, '\n', take))
            take = static_cast<std::size_t>(static_cast<const char *>(lf) - from) + 1;
        std::memcpy(buffer + stored, from, take);
        stored += take;
        m_begin += take;
        if (buffer[stored - 1] == '\n')
            break;
    }
    buffer[stored] = '\0';
    return stored > 0 ? static_cast<int>(stored) : -1;
}

bool TextModeFile::NextCut(Piece &piece)
{
    if (m_begin < m_end) {
        // The queue holds lengths and no positions: each piece starts at m_begin, which moves on
        // as pieces are handed out.
        m_queued = m_scan.many(Data() + m_begin, m_end - m_begin, m_queue, QueueSize);
        m_taken = 0;
    }
    if (m_taken < m_queued) {
        const PieceScan::Piece &scan = m_queue[m_taken++];
        piece = {std::string_view(Data() + m_begin, scan.length), scan};
        m_begin += scan.length;
        return true;
    }
    // The next piece is cut short by the end of the chunk: more bytes may complete it.
    for (;;) {
        // Taken anew on each turn, since Refill may switch buffers and moves the unread bytes.
        const char *const at = m_begin < m_end ? Data() + m_begin : nullptr;
        const PieceScan::Piece scan = at ? m_scan.scan(at, m_end - m_begin) : PieceScan::Piece {};
        const bool complete = scan.endsWithLf || scan.length == PieceScan::PieceLimit;
        if (!complete && !m_finished) {
            Refill(); // the piece may go on in the next chunk; when nothing came, m_finished is now set
            continue;
        }
        // A last line without an LF is still handed out, with the end flag already set; the call
        // after it finds length 0 and returns false.
        if (!complete) {
            m_eof = true;
            if (m_error || scan.length == 0) {
                m_begin = m_end; // nothing of a line that a read error cut
                return false;
            }
        }
        piece = {std::string_view(at, scan.length), scan};
        m_begin += scan.length;
        return true;
    }
}
