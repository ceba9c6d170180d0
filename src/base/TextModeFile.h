#pragma once

#include "base/OwnedStream.h"
#include "base/PieceScan.h"
#include "base/RegularFile.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A read-only text file with the text-mode translation of the Windows C library, done here so that it is
// the same on every system: every CR byte is dropped, LF ends a line, and the first Ctrl-Z (0x1A) ends the
// file. Lines are read with fgets semantics and the end flag behaves like feof.
//
// The file is read in large chunks straight from the system (RegularFile), or from another Source; Next
// hands out each piece where the chunk holds it, already classified by PieceScan, so that the reader copies
// nothing it does not keep.
//
// A stream that is not open reads like an empty file: Gets returns -1 and sets the end flag.
class TextModeFile {
public:
    TextModeFile() = default;
    ~TextModeFile();
    TextModeFile(const TextModeFile &) = delete;
    TextModeFile &operator=(const TextModeFile &) = delete;

    // Where the bytes come from.
    class Source {
    public:
        virtual ~Source() = default;
        // Up to `size` bytes into `buffer`: the count, 0 at the end, or -1 with the system's error code in
        // `error`.
        virtual std::ptrdiff_t Read(char *buffer, std::size_t size, int &error) = 0;
    };

    // Closes what was open, then opens `path` (FilePath.h) for reading as RegularFile opens it: only a
    // regular file after following links, without ever blocking on or reading from anything else (a
    // folder fails as FileFailure::Folder, a FIFO, device or socket as FileFailure::NotRegularFile).
    // Returns 0 on success or the system's error code (SystemError.h); on failure nothing stays open.
    int Open(const std::string &path);

    // The opening rules of Open for a caller that reads the file with the C library itself: on success
    // `fd` is a C library descriptor open for blocking reads of a regular file; on failure it is -1 and
    // the error code is returned.
    static int OpenRegular(const std::string &path, int &fd);

    // Takes over a file that is already open for reading. Closes what was open; a null one leaves the file
    // closed.
    void Attach(RegularFile file);
    void Attach(std::unique_ptr<Source> source);
    // The same for a C library stream, which it closes in the end.
    void Attach(OwnedStream stream);

    bool IsOpen() const { return m_source != nullptr; }

    // The open file once more, as a stream of its own from its first byte: the same file whatever its name
    // is by now, with a position and a life apart from this one's, so that another thread may read it while
    // this stream goes on or closes (the results journal hashes the test file and counts its questions).
    // Null when nothing is open or the file cannot be opened again.
    OwnedStream OpenAgain() const;

    // fgets over the translated bytes: reads at most size - 1 bytes, stops after an LF (which is
    // stored), then stores a zero byte. Returns the number of bytes stored, or -1 when none was (then
    // buffer[0] is zero). Zero bytes in the file are stored like any other. A read error delivers
    // nothing of the line being read, returns -1 and sets the end flag. With size below 1 nothing is
    // touched and -1 returned; with size 1 only the zero byte is stored.
    int Gets(char *buffer, int size);

    // One piece as Gets(buffer, PieceScan::PieceLimit + 1) would read it, without copying: `bytes` points
    // into the stream's buffer and stays valid until the next read or Close. Same end flag and read error
    // rules as Gets; false when no byte was left.
    struct Piece {
        std::string_view bytes;
        PieceScan::Piece scan;
    };
    bool Next(Piece &piece)
    {
        // Inline, since it runs once for every line: a piece already cut costs a few moves.
        if (m_taken < m_queued) [[likely]] {
            const PieceScan::Piece &scan = m_queue[m_taken++];
            piece.bytes = std::string_view(m_data + m_begin, scan.length);
            piece.scan = scan;
            m_begin += scan.length;
            return true;
        }
        return NextCut(piece);
    }

    // Told of the bytes of every read from the file as they came, before any translation or cut at a
    // Ctrl-Z, or of the error code of a read that failed (then `bytes` is empty): for a caller that looks at
    // what the reader never sees. Empty (the program's case) costs nothing.
    using ReadObserver = std::function<void(std::string_view bytes, int error)>;
    void ObserveReads(ReadObserver observer) { m_readObserver = std::move(observer); }

    // The scanning functions to use instead of the fastest available ones (the benchmarks and the tests
    // compare the paths).
    void UseScan(const PieceScan::Functions &functions) { m_scan = functions; }

    // Set only by a read that needed another byte and found none (the end, a Ctrl-Z, or an error); a
    // read that stops at an LF or at its limit leaves it clear even when nothing follows. Stays set until
    // Close or Open.
    bool Eof() const { return m_eof; }

    void Close();

private:
    // Reads the next chunk with CR bytes removed and cut at a Ctrl-Z, after the unread bytes
    // [m_begin, m_end), which stay in front of it. False when no byte was added (the end, a Ctrl-Z
    // already seen, or an error, which sets m_error).
    bool Refill();
    // Next once the queue is used up: cuts the next pieces, or one across the end of the chunk.
    bool NextCut(Piece &piece);
    char *Data() const { return m_data; }

    static constexpr std::size_t ChunkSize = 256 * 1024;
    // Room in front of a chunk for the unread start of a piece.
    static constexpr std::size_t Carry = 256;
    static constexpr std::size_t BufferSize = Carry + ChunkSize + PieceScan::Padding;

    std::unique_ptr<Source> m_source;
    const RegularFile *m_file = nullptr; // m_source's file, when it reads one (for OpenAgain)
    ReadObserver m_readObserver;
    PieceScan::Functions m_scan = PieceScan::Best();
    // A chunk is read into one buffer; when it holds CR bytes it is copied without them into the other.
    // Data() is the one that holds the translated bytes.
    std::unique_ptr<char[]> m_buffers[2];
    int m_current = 0;
    char *m_data = nullptr; // m_buffers[m_current]
    // Pieces already cut from Data() at m_begin on, handed out by Next in order.
    static constexpr std::size_t QueueSize = 256;
    PieceScan::Piece m_queue[QueueSize];
    std::size_t m_queued = 0;
    std::size_t m_taken = 0;
    std::size_t m_begin = 0; // next unread byte of Data()
    std::size_t m_end = 0; // one past the last valid byte of Data()
    bool m_finished = false; // nothing more will come from the stream
    bool m_error = false;
    bool m_eof = false;
};
