// The programs' texts on a terminal: in the terminal's code set when its locale names one other than UTF-8
// (KOI8-R), as UTF-8 otherwise; through a pipe always as UTF-8, whatever the locale.
#include "ConsoleText.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

struct Place {
    const char *name;
    const char *locale;
    bool terminal; // standard output and standard error on a terminal, else each on its own pipe
};

void PrintTo(const Place &place, std::ostream *out)
{
    *out << place.name;
}

// The Russian KOI8-R locale, generated once into a temporary folder (the system need not have it).
class Koi8Locale {
public:
    Koi8Locale()
    {
        m_made = QProcess::execute(QStringLiteral("localedef"),
                     {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                         QStringLiteral("KOI8-R"), m_folder.filePath(QStringLiteral("ru_RU.KOI8-R"))})
            == 0;
    }
    bool Made() const { return m_made; }
    QString Folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    bool m_made = false;
};

// The text in KOI8-R by the C library's own converter, "?" for what KOI8-R cannot hold.
QByteArray Koi8(const QString &text)
{
    const iconv_t converter = ::iconv_open("KOI8-R", "UTF-8");
    QByteArray result;
    for (const QChar character : text) { // the texts hold no character outside the BMP
        QByteArray in = QString(character).toUtf8();
        char *from = in.data();
        std::size_t left = static_cast<std::size_t>(in.size());
        char out[4];
        char *to = out;
        std::size_t room = sizeof out;
        if (::iconv(converter, &from, &left, &to, &room) == static_cast<std::size_t>(-1))
            result.append('?');
        else
            result.append(out, to - out);
    }
    ::iconv_close(converter);
    return result;
}

class ConsoleText : public testing::TestWithParam<std::tuple<TextCase, Place>> {
protected:
    static void SetUpTestSuite() { s_koi8 = new Koi8Locale; }
    static void TearDownTestSuite()
    {
        delete s_koi8;
        s_koi8 = nullptr;
    }
    static inline Koi8Locale *s_koi8 = nullptr;
};

TEST_P(ConsoleText, ArrivesInTheCodeSetOfWhereItIsRead)
{
    const auto &[c, place] = GetParam();
    if (!s_koi8->Made())
        GTEST_SKIP() << "localedef could not generate ru_RU.KOI8-R (package locales)";
    ListedJournal journal;
    QTemporaryDir settings;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
        {"TESTMARK_JOURNAL", "LANGUAGE", "LANG", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), settings.path());
    environment.insert(QStringLiteral("LOCPATH"), s_koi8->Folder());
    environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(place.locale));

    int master = -1;
    int slave = -1;
    QProcess process;
    process.setProcessEnvironment(environment);
    if (place.terminal) {
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
        process.setChildProcessModifier([slave] {
            ::dup2(slave, STDOUT_FILENO);
            ::dup2(slave, STDERR_FILENO);
        });
    }
    process.start(*c.program, journal.Arguments(c.arguments));
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    QByteArray output;
    QByteArray errors;
    if (place.terminal) {
        ::close(slave);
        // What the terminal shows, until the program's end closes it (the read then fails with EIO).
        for (;;) {
            pollfd ready {master, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 60'000), 1) << "the program neither wrote nor ended";
            char buffer[4096];
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            output.append(buffer, got);
        }
        ::close(master);
        output.replace("\r\n", "\n"); // the terminal's own line ends
        errors = output;
    }
    ASSERT_TRUE(process.waitForFinished(60'000));
    if (!place.terminal) {
        output = process.readAllStandardOutput();
        errors = process.readAllStandardError();
    }
    EXPECT_EQ(process.exitCode(), c.exitCode) << errors.toStdString();

    const QByteArray utf8(c.text);
    const QByteArray expected = place.terminal && QByteArray(place.locale).endsWith("KOI8-R")
        ? Koi8(QString::fromUtf8(utf8))
        : utf8;
    const QByteArray &arrived = c.where == Said::Output ? output : errors;
    EXPECT_TRUE(arrived.contains(expected)) << arrived.toStdString();
    if (expected != utf8) {
        EXPECT_FALSE(arrived.contains(utf8)) << "UTF-8 on a KOI8-R terminal";
    }
}

const Place places[] = {
    {"Koi8Terminal", "ru_RU.KOI8-R", true},
    {"AsciiTerminal", "C", true}, // the C locale names no code set a terminal would show instead of UTF-8
    {"Koi8Pipe", "ru_RU.KOI8-R", false},
};

INSTANTIATE_TEST_SUITE_P(Texts, ConsoleText,
    testing::Combine(testing::ValuesIn(textCases), testing::ValuesIn(places)), [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace
