#include "TestFileIdentity.h"

#include "TestFileHash.h"
#include "base/TextModeFile.h"

#include <QFile>

#include <limits>

TestFileIdentity IdentifyTestFile(OwnedStream stream)
{
    TestFileIdentity identity;
    if (!stream)
        return identity;
    {
        QFile file;
        if (file.open(stream.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            identity.sha256 = TestFileSha256(file);
    }
    std::rewind(stream.get());
    // The reader counts a question for every piece with "&" up to the end it finds (a Ctrl-Z, a read
    // error), and stops counting at the largest count.
    TextModeFile reader;
    reader.Attach(std::move(stream));
    int questions = 0;
    TextModeFile::Piece piece;
    while (reader.Next(piece)) {
        if (piece.scan.ampersand >= 0 && questions < std::numeric_limits<int>::max())
            ++questions;
    }
    identity.questions = questions;
    return identity;
}
