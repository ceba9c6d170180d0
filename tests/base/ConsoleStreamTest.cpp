#include "base/ConsoleStream.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A listing far longer than one piece arrives whole and in order, each piece as UTF-8 into a file, and what
// is held at the end is written when the stream goes.
TEST(ConsoleStream, WritesEveryPieceOfALongListing)
{
    std::FILE *file = std::tmpfile(); // binary: the bytes as written, with no line ends of a text stream
    ASSERT_NE(file, nullptr);
    QByteArray expected;
    {
        ConsoleStream out(file);
        for (int row = 0; row < 20'000; ++row) {
            const QString line = QStringLiteral("Иванов Пётр\t7Б\t%1").arg(row);
            out << line << QLatin1Char('\n');
            expected += line.toUtf8() + '\n';
        }
    }
    std::rewind(file);
    QByteArray written(expected.size() + 1, '\0');
    written.resize(static_cast<qsizetype>(std::fread(written.data(), 1, written.size(), file)));
    std::fclose(file);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

} // namespace
