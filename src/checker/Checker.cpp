/*
 * Runs a test file through the program's own reader and reports what a student would be shown,
 * with warnings about lines that behave unexpectedly. Check calls Run, then Print. During Run one
 * pass serves two observers: Observe gathers the reader's classified pieces into m_block, while
 * the stream's read observer hands the untranslated bytes to the raw scan. Once a question has
 * loaded, its block is listed, checked and emptied. The raw scan is finished afterwards, before
 * the cut-off question is judged, because that verdict needs its Ctrl-Z result. ReaderObserver,
 * Form2, CorrectIndex and QuestionCount are shared with the reader, so checks must not overlap.
 */
#include "checker/Checker.h"

#include "base/Exception.h"
#include "base/Mnemonic.h"
#include "base/SystemError.h"
#include "base/Win1251.h"
#include "toolkit/TForm.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Longest piece the reader takes from a line; see LineBuffer.
constexpr int PieceLimit = static_cast<int>(sizeof LineBuffer) - 1;
// The screens a school's PCs have: the smallest still in use and the common one.
constexpr QSize SchoolScreens[] = {{1024, 768}, {1280, 1024}};
// The raw pass reads the file in pieces of this size, so its memory stays the same whatever the file's size.
constexpr std::size_t RawChunk = 1 << 20;
// Texts quoted in a warning are cut to this many characters.
constexpr qsizetype QuotedLength = 40;

// Control characters would act on the terminal; they are shown as their pictures instead.
QString Printable(QString text)
{
    // Each character is replaced by exactly one, so the length stays the same: a tab (0x09)
    // becomes U+2409, and the byte 0x98, which ToDisplay gives as U+0098, becomes U+FFFD.
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
        else if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(0xFFFD);
    }
    return text;
}

QString Shown(std::string_view bytes)
{
    return Printable(Win1251::ToDisplay(AnsiString(bytes.data(), bytes.size())));
}

// The question text as the radio group's caption shows it: a single "&" hidden, "&&" as one "&".
QString CaptionShown(const AnsiString &caption)
{
    return Printable(Mnemonic::Parse(Win1251::ToDisplay(caption)).shown);
}

// The cut comes before the guillemets are added: 40 characters stay whole, while 41 become the
// first 39 and an ellipsis, 42 characters in all with the guillemets.
QString Quoted(QString text)
{
    if (text.size() > QuotedLength)
        text = text.left(QuotedLength - 1) + QStringLiteral("…");
    return QStringLiteral("«") + text + QStringLiteral("»");
}

// Inside single quotes the shell takes every character literally except the quote itself, so each
// one closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
QString ShellQuoted(const std::string &path)
{
    QString text = QString::fromLocal8Bit(path.c_str());
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The first lines of many, then how many more there are.
QString Lines(const std::vector<qint64> &lines, qint64 count)
{
    QStringList numbers;
    for (qint64 line : lines)
        numbers << QString::number(line);
    QString text = (count == 1 ? QStringLiteral("строка ") : QStringLiteral("строки "))
        + numbers.join(QStringLiteral(", "));
    if (count > static_cast<qint64>(lines.size()))
        text += QStringLiteral(" и ещё %1").arg(count - static_cast<qint64>(lines.size()));
    return text;
}

QString Range(qint64 first, qint64 last)
{
    return first == last ? QStringLiteral("строка %1").arg(first)
                         : QStringLiteral("строки %1–%2").arg(first).arg(last);
}

// Whether none of the 64 bytes at `data` has its high bit set.
bool Ascii64(const char *data)
{
#ifdef __SSE2__
    // ORing the four 16-byte loads keeps a high bit found in any of them, and the mask collects
    // those bits, so zero means that all 64 bytes are ASCII. The loads need no alignment, but the
    // caller must have 64 readable bytes.
    const auto *at = reinterpret_cast<const __m128i *>(data);
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
        _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
    return _mm_movemask_epi8(any) == 0;
#else
    // The same test without SSE2, over eight words; memcpy allows any alignment of `data`.
    std::uint64_t words[8];
    std::memcpy(words, data, sizeof words);
    std::uint64_t any = 0;
    for (std::uint64_t word : words)
        any |= word;
    return (any & 0x8080808080808080u) == 0;
#endif
}

// Valid UTF-8 with at least one character beyond ASCII; Russian text in Windows-1251 practically never is.
// Fed piece by piece, so that a sequence may straddle two pieces.
class Utf8Scan {
public:
    // State carries over between calls: when a piece ends inside a character, m_pending holds how
    // many continuation bytes are still owed. With D0 at the end of one piece and 9F at the start
    // of the next, it goes from 1 back to 0. Once m_valid is false it stays so, and later pieces
    // are skipped without being looked at.
    void Feed(std::string_view bytes)
    {
        std::size_t i = 0;
        const std::size_t size = bytes.size();
        while (m_valid && i < size) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (m_pending > 0) {
                // A continuation byte has 10 as its top two bits; any other byte here ends the
                // scan.
                m_valid = (byte & 0xC0) == 0x80;
                --m_pending;
                ++i;
                continue;
            }
            if (byte < 0x80) {
                ++i;
                // ASCII runs, 64 and then eight bytes at a time.
                while (i + 64 <= size && Ascii64(bytes.data() + i))
                    i += 64;
                // A word with a high bit in it is not skipped; the outer loop then steps through
                // its bytes up to the non-ASCII one.
                while (i + 8 <= size) {
                    std::uint64_t word;
                    std::memcpy(&word, bytes.data() + i, 8);
                    if (word & 0x8080808080808080u)
                        break;
                    i += 8;
                }
                continue;
            }
            // The lead byte tells how many bytes must follow: D0 9F, the letter П, sets one. C0
            // and C1 could only begin overlong forms and F5 upwards lies past U+10FFFF, so they
            // fall through to invalid, as does a continuation byte without a lead.
            if (byte >= 0xC2 && byte <= 0xDF)
                m_pending = 1;
            else if (byte >= 0xE0 && byte <= 0xEF)
                m_pending = 2;
            else if (byte >= 0xF0 && byte <= 0xF4)
                m_pending = 3;
            else
                m_valid = false;
            m_multibyte = true;
            ++i;
        }
    }
    // Input that ends inside a character does not count as UTF-8. Pure ASCII gives false too,
    // since it reads the same in both encodings and needs no conversion.
    bool LooksLikeUtf8() const { return m_valid && m_pending == 0 && m_multibyte; }

private:
    int m_pending = 0;
    bool m_valid = true;
    bool m_multibyte = false;
};

// Russian text saved as UTF-16 without a byte order mark: every ASCII character (spaces, digits, markers,
// line breaks) carries a zero byte on the same side of its pair, and no zero byte stands on the other.
// Zero when the start of the file does not look so, else 'L' or 'B' for the byte order.
char Utf16WithoutMark(std::string_view start)
{
    // zeros[0] counts the zero bytes at even offsets and zeros[1] those at odd ones; an unpaired
    // last byte is left out. A space is 20 00 in little-endian order, so there the zeros fall on
    // odd offsets.
    std::size_t zeros[2] = {0, 0};
    const std::size_t pairs = start.size() / 2;
    for (std::size_t i = 0; i < pairs * 2; ++i)
        zeros[i % 2] += start[i] == '\0';
    if (pairs < 4)
        return 0;
    // At least four zeros are needed, and at least one for every eight pairs: a start of 4096
    // bytes has 2048 pairs and so needs 256. A single zero on the other side rules this byte order
    // out.
    if (zeros[0] == 0 && zeros[1] >= 4 && zeros[1] * 8 >= pairs)
        return 'L';
    if (zeros[1] == 0 && zeros[0] >= 4 && zeros[0] * 8 >= pairs)
        return 'B';
    return 0;
}

// How many characters of `text`, from its start, fit into `room` pixels.
qsizetype FittingCharacters(const QFontMetrics &metrics, const QString &text, int room)
{
    // A binary search that takes longer prefixes to be wider. The first `low` characters fit at
    // every step, and no answer lies above `high`. The middle is rounded up so that the range
    // always shrinks: with low 4 and high 5 it is 5, whereas rounding down would give 4 again and
    // never finish.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// Both texts are whole sentences with a capital; Print lowers the first letter of the advice,
// because it puts it after a colon.
struct WarningText {
    QString what;
    QString advice;
};

WarningText TextOf(Checker::Warning kind, const std::string &path)
{
    using W = Checker::Warning;
    // Some advice holds shell commands, so both paths are quoted for the shell. Those commands
    // write to a second file and move it back only if the first step succeeded, since redirecting
    // output onto the input would empty it before it was read.
    const QString file = ShellQuoted(path);
    const QString converted = ShellQuoted(path + ".1251");
    switch (kind) {
    case W::Utf16:
        // Both paths go in through one arg call, which fills its markers in a single pass, so a
        // "%2" that is part of the path itself is not replaced.
        return {
            QStringLiteral("Файл в кодировке UTF-16, а программа читает Windows-1251: ученик увидит вместо "
                           "текста мусор, а нулевые байты оборвут строки."),
            QStringLiteral("Перекодируйте файл: iconv -f UTF-16 -t CP1251//TRANSLIT %1 > %2 && mv %2 %1")
                .arg(file, converted)};
    case W::Utf8:
        return {
            QStringLiteral("Файл, похоже, в кодировке UTF-8, а программа читает Windows-1251: русские буквы "
                           "ученик увидит искажёнными."),
            QStringLiteral("Перекодируйте файл: iconv -f UTF-8 -t CP1251//TRANSLIT %1 > %2 && mv %2 %1")
                .arg(file, converted)};
    case W::ByteOrderMark:
        // tail -c +4 begins its output at the fourth byte and so leaves out the three bytes of the
        // mark.
        return {
            QStringLiteral("Файл начинается с метки порядка байтов UTF-8 (EF BB BF): программа её не знает, "
                           "и три знака «п»ї» становятся началом первой строки."),
            QStringLiteral("Уберите метку: tail -c +4 %1 > %2 && mv %2 %1").arg(file, converted)};
    case W::NoQuestion:
        return {QStringLiteral("В файле нет ни одной строки вопроса с «&»: тест кончится сразу, и программа "
                               "сообщит, что в файле теста нет ни одного вопроса."),
            QStringLiteral("Начните каждый вопрос строкой с «&», например «&Сколько будет 2 + 2?».")};
    case W::CutOffByEnd:
        return {
            QStringLiteral("Последний вопрос не закрыт строкой «$» до конца файла: ученику он не задаётся, "
                           "а в счёт идёт как неверный ответ."),
            QStringLiteral("Закончите последний вопрос строкой «$».")};
    case W::CutOffByCtrlZ:
        return {QStringLiteral("Вопрос обрывает байт Ctrl-Z (0x1A), на котором программа считает файл "
                               "кончившимся: ученику он не задаётся, а в счёт идёт как неверный ответ."),
            QStringLiteral("Удалите байт Ctrl-Z или закройте вопрос строкой «$» перед ним.")};
    case W::CtrlZ:
        return {QStringLiteral("Байт Ctrl-Z (0x1A) кончает файл для программы: всё, что стоит после него, не "
                               "читается."),
            QStringLiteral("Удалите байт Ctrl-Z, если текст после него нужен.")};
    case W::NoCorrectOption:
        return {QStringLiteral("У вопроса нет верного варианта «#5»: ответ засчитывается, только если ученик "
                               "ничего не выбрал."),
            QStringLiteral("Отметьте верный вариант маркером «#5».")};
    case W::NoOptions:
        return {
            QStringLiteral("У вопроса нет вариантов ответа: выбрать нечего, и он всегда засчитывается как "
                           "верный."),
            QStringLiteral("Добавьте варианты строками «#1 текст» и отметьте верный «#5 текст».")};
    case W::SeveralCorrect:
        return {
            QStringLiteral("В вопросе несколько вариантов с «#5»: верным считается только последний из них."),
            QStringLiteral(
                "Оставьте «#5» у одного варианта, у остальных поставьте другую цифру, например «#1».")};
    case W::CorrectMarkInText:
        return {QStringLiteral("«#5» стоит не в маркере, а дальше в строке варианта, и всё равно делает этот "
                               "вариант верным."),
            QStringLiteral("Уберите «#5» из текста варианта или перепишите его, например «№5».")};
    case W::NoQuestionLine:
        return {QStringLiteral("Вопрос без строки с «&»: его варианты показываются под текстом предыдущего "
                               "вопроса, сам он в счёт не идёт, а верный ответ на него прибавляется к "
                               "правильным (процент может превысить 100)."),
            QStringLiteral("Добавьте строку вопроса с «&» или уберите лишнюю строку «$» перед вариантами.")};
    case W::SeveralQuestionLines:
        return {
            QStringLiteral("В вопросе несколько строк с «&»: показывается только последняя, а в счёт идёт "
                           "каждая, так что лишние считаются неверными ответами."),
            QStringLiteral("Закройте каждый вопрос строкой «$» перед следующей строкой с «&».")};
    case W::EndLineAlone:
        return {QStringLiteral("Строка «$» без вопроса перед ней: ученик увидит прежний текст вопроса без "
                               "вариантов, в счёт он не идёт, а «>>>» на нём прибавляет правильный ответ."),
            QStringLiteral("Удалите лишнюю строку «$».")};
    case W::StrayLine:
        return {QStringLiteral("Строка без «&», «#» и «$» внутри вопроса не показывается."),
            QStringLiteral("Если это вариант ответа, начните её с «#1 » (верный — с «#5 »).")};
    case W::TooWide:
        return {
            QStringLiteral("Текст вопроса или варианта шире окна теста: окно показывает его одной строкой, "
                           "и конец обрезается (указано, сколько знаков видно на экране каждого размера)."),
            QStringLiteral("Сократите текст или перенесите пояснения в отдельный вопрос.")};
    case W::LongLine:
        return {QStringLiteral("Строка длиннее %1 байт читается частями по %1 байт, и каждая часть — как "
                               "отдельная строка: текст вопроса или варианта обрывается.")
                    .arg(PieceLimit),
            QStringLiteral("Сократите строку до %1 байт (в Windows-1251 буква — один байт).")
                .arg(PieceLimit)};
    case W::ZeroByte:
        return {QStringLiteral("Нулевой байт обрывает строку: текст после него (в пределах %1 байт) не "
                               "читается.")
                    .arg(PieceLimit),
            QStringLiteral("Удалите нулевые байты; если их много, файл сохранён не в Windows-1251.")};
    case W::LoneCr:
        return {QStringLiteral("Байт CR без LF за ним не переводит строку: программа склеивает эту строку со "
                               "следующей."),
            QStringLiteral("Сохраните файл с переводами строк CR LF (как в Windows) или LF.")};
    case W::NoSeparator:
        return {QStringLiteral("После маркера варианта нет пробела: программа всегда отрезает решётку и два "
                               "знака после неё, и от текста пропадает буква."),
            QStringLiteral("Пишите вариант так: решётка, цифра, пробел, текст — «#1 Москва».")};
    case W::TextBeforeMarker:
        return {QStringLiteral("Текст перед маркером «&», «#» или «$» ученику не показывается."),
            QStringLiteral("Если этот текст нужен ученику, перенесите его за маркер.")};
    case W::Mnemonic:
        return {QStringLiteral("Одиночный «&» в тексте вопроса не показывается, а буква после него "
                               "подчёркивается."),
            QStringLiteral("Чтобы показать знак «&», напишите его дважды: «&&».")};
    case W::EmptyOption:
        return {QStringLiteral("Вариант без текста показывается пустой кнопкой."),
            QStringLiteral("Допишите текст варианта после «#1 ».")};
    }
    // Reached only by a value that has no case above.
    return {};
}

} // namespace

// The bytes as they lie in the file, for what the reader never sees: CR bytes, the first Ctrl-Z and what
// follows it, the encoding. Fed in the file's order, piece by piece, so its memory stays small.
class Checker::RawScan {
public:
    // What stands before the first Ctrl-Z goes to the line and encoding scans; what follows it is
    // only measured and tested for filler. `offset` must move last, because until then it is the
    // file position of bytes[0]: a Ctrl-Z at index 24 of a piece that starts at 1000 is recorded
    // as 1024.
    void Feed(std::string_view bytes)
    {
        if (start.size() < 4096)
            start.append(bytes.substr(0, 4096 - start.size()));
        std::string_view tail;
        if (ctrlZ < 0) {
            // Without a Ctrl-Z find gives npos, and substr then takes the whole piece.
            const std::size_t z = bytes.find('\x1A');
            std::string_view read = bytes.substr(0, z);
            ScanLines(read);
            // The mark is itself a valid three-byte character. Left in, it would set m_multibyte,
            // and a marked file of plain ASCII would be reported as UTF-8 text instead of as a
            // file with a stray mark.
            if (offset == 0 && read.substr(0, 3) == "\xEF\xBB\xBF")
                read.remove_prefix(3);
            utf8.Feed(read);
            if (z != std::string_view::npos) {
                ctrlZ = offset + static_cast<qint64>(z);
                // ScanLines has already counted every LF in front of the Ctrl-Z, so `line` is the
                // line that holds it.
                ctrlZLine = line;
                tail = bytes.substr(z + 1);
            }
        } else {
            tail = bytes;
        }
        afterCtrlZ += static_cast<qint64>(tail.size());
        // Once some real text has been found after the Ctrl-Z the answer cannot change back, so
        // later tails are not searched.
        if (onlyFiller) {
            onlyFiller = std::all_of(tail.begin(), tail.end(),
                [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == '\x1A'; });
        }
        offset += static_cast<qint64>(bytes.size());
    }

    // Also the number of bytes fed so far, which is where FinishRawScan goes on reading.
    qint64 offset = 0; // of the next byte to come
    qint64 line = 1;
    LineList loneCr; // lines with a CR byte that no LF follows
    qint64 ctrlZ = -1; // offset of the first Ctrl-Z
    qint64 ctrlZLine = 0;
    qint64 afterCtrlZ = 0;
    bool onlyFiller = true; // nothing but blanks and Ctrl-Z bytes after it
    std::string start; // the first bytes, for the byte order marks
    Utf8Scan utf8;

private:
    // Records a line once, however many lone CR bytes it has. Comparing with the last entry is
    // enough, because lines come in ascending order; the count is tested first, since `last` means
    // nothing while the list is empty.
    void LoneCr()
    {
        if (loneCr.count == 0 || loneCr.last != line)
            loneCr.Add(line);
    }

    // Lines and lone CR bytes in bytes before the first Ctrl-Z.
    void ScanLines(std::string_view read)
    {
        std::size_t position = 0;
        // The previous piece ended in CR bytes, and the first byte here that is not a CR decides
        // whether they were lone. A piece of nothing but CR bytes, or an empty one, leaves the
        // question open.
        if (m_crPending) {
            position = read.find_first_not_of('\r');
            if (position == std::string_view::npos)
                return;
            m_crPending = false;
            if (read[position] != '\n')
                LoneCr();
        }
        while (position < read.size()) {
            // Each pass counts the LF bytes up to the next CR, or up to the end when there is
            // none, and then judges the run of CR bytes found there.
            const std::size_t cr = std::min(read.find('\r', position), read.size());
            const char *at = read.data() + position;
            const char *const end = read.data() + cr;
            while (
                (at = static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(end - at))))) {
                ++line;
                ++at;
            }
            if (cr == read.size())
                return;
            position = read.find_first_not_of('\r', cr);
            if (position == std::string_view::npos) {
                m_crPending = true; // the byte after the CR bytes comes with the next piece
                return;
            }
            if (read[position] != '\n')
                LoneCr();
        }
    }

    // Set when the bytes so far end in CR. At the end of the file or right before a Ctrl-Z it
    // simply stays set, and that CR is not recorded.
    bool m_crPending = false;
};

Checker::Checker(std::string path)
    : m_path(std::move(path))
{ }

// Closes only the checker's own descriptor. The duplicate made in Run belongs to the stream that
// the reader took over.
Checker::~Checker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// `betweenReads` may be empty. Otherwise it is called once, after the reader has finished and
// before the raw scan fetches the remaining bytes; it is not called when opening the file or
// loading a question failed.
CheckReport Checker::Check(const std::string &path, const std::function<void()> &betweenReads)
{
    Checker checker(path);
    checker.Run(betweenReads);
    CheckReport report;
    checker.Print(report);
    return report;
}

// The exit codes described here must agree with the ones Print stores in the report.
QString Checker::HelpText()
{
    return QStringLiteral(
        "Использование: testmark-check [ФАЙЛ]\n"
        "\n"
        "Проверяет файл теста для testmark до урока. Файл читается тем же кодом, что и в программе, и\n"
        "testmark-check печатает, что увидит ученик: каждый вопрос с номером, текстом и вариантами (верный\n"
        "отмечен) и номера строк файла, из которых они взяты. Затем идут предупреждения о местах, где файл\n"
        "поведёт себя не так, как, вероятно, задумано, — каждое с номерами строк и советом.\n"
        "\n"
        "Без аргумента проверяется «Тест.txt» в текущей папке, как его ищет программа.\n"
        "\n"
        "Код выхода: 0 — предупреждений нет, 1 — есть предупреждения, 2 — файл не прочитать.\n"
        "\n"
        "  -h, --help   показать эту справку\n");
}

// The room inside a window that fills the screen, frame taken off; MeasureRooms lays the test
// window's widgets out at this size.
QSize Checker::ClientOn(QSize screen)
{
    return {screen.width() - TForm::FrameWidth, screen.height() - TForm::FrameHeight};
}

QString Checker::LineWord(qint64 line) const
{
    return QStringLiteral("строка %1").arg(line);
}

// Keeps the first ShownPlaces lines but counts them all and remembers the newest, so the list
// stays small however many lines of a huge file are added.
void Checker::LineList::Add(qint64 line)
{
    if (static_cast<qsizetype>(first.size()) < ShownPlaces)
        first.push_back(line);
    ++count;
    last = line;
}

// Each call counts as one place, but `detail` runs only while there is room to show its text. A
// file with a million such lines therefore costs a million increments and no more than ShownPlaces
// strings. Because of that, `detail` must not do work that anything else depends on.
template <class Detail> void Checker::Warn(Warning kind, Detail &&detail)
{
    Places &places = m_warnings[kind];
    if (places.count++ < ShownPlaces)
        places.shown << detail();
}

// For warnings about the file as a whole: the place is counted with an empty text, which Print
// leaves out.
void Checker::Warn(Warning kind)
{
    Warn(kind, [] { return QString(); });
}

// Returns 0 or an errno code. The descriptor stays in m_fd for the checker's whole life: Run
// duplicates it for the reader, and FinishRawScan reads the rest of the file through it.
int Checker::Open()
{
    // As the program opens it: without waiting on a FIFO, and only a regular file, judged on the descriptor.
    return TextModeFile::OpenRegular(m_path, m_fd);
}

// The room a line of text has in the test window, taken from the window's own widgets laid out at the
// maximised size on each screen, with the style's own measures.
void Checker::MeasureRooms()
{
    // The window's real group is borrowed for measuring, so its geometry is saved here and put
    // back below, and its items are cleared both before and after.
    TRadioGroup *group = Form2->RadioGroup1;
    const QRect saved = group->geometry();
    const int below = Form2->Panel1->height();
    for (const QSize screen : SchoolScreens) {
        const QSize client = ClientOn(screen);
        group->setGeometry(0, 0, client.width(), std::max(1, client.height() - below));
        group->Items->Clear();
        group->Items->Add(AnsiString("x"));
        // Delivers the layout request at once. The button's geometry is read a few lines below,
        // before an event loop could get round to it.
        QCoreApplication::sendPostedEvents(group, QEvent::LayoutRequest);
        Screen measured {screen};
        if (QRadioButton *button = group->Button(0)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = button->rect();
            option.text = button->text();
            // The style tells where the text begins, to the right of the radio mark; only the left
            // edge of this rectangle is used.
            const QRect contents
                = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
            // The text is cut at the button's right edge or at the group's, whichever comes first.
            const int edge = std::min(button->geometry().right(), group->width() - 1) - button->x();
            // `edge` is the last visible pixel, counted from the button's left side, hence the 1
            // added. With the button at x 10 and its right edge at 500 in a group 480 wide, edge
            // is min(500, 479) - 10 = 469; text that begins at 20 then has 450 pixels.
            measured.optionRoom = std::max(0, edge - contents.left() + 1);
        }
        QStyleOptionGroupBox box;
        box.initFrom(group);
        box.rect = group->rect();
        // A sample title, so that the style has a label to place; only the label's left edge is
        // used afterwards.
        box.text = QStringLiteral("x");
        box.textAlignment = group->alignment();
        box.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label
            = group->style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, group);
        measured.captionRoom = std::max(0, group->width() - label.left());
        m_screens.push_back(measured);
    }
    group->Items->Clear();
    group->setGeometry(saved);
    // The smaller room of all the screens. A text that surely fits there fits on the others too,
    // so CheckWidth needs one quick test rather than one for each screen.
    const auto narrowest = [this](int Screen::*room) {
        int least = m_screens.front().*room;
        for (const Screen &screen : m_screens)
            least = std::min(least, screen.*room);
        return least;
    };
    m_caption.emplace(group->font(), narrowest(&Screen::captionRoom));
    QRadioButton *button = group->Button(0);
    m_option.emplace(button ? button->font() : group->font(), narrowest(&Screen::optionRoom));
}

// One entry for each 16-bit character value, with -1 for a width not measured yet. The table fills
// as characters turn up, so each is measured once for its font.
Checker::Measure::Measure(const QFont &font, int narrowestRoom)
    : metrics(font)
    , room(narrowestRoom)
    , advances(0x10000, -1)
{ }

// Adds up an upper bound instead of laying out the text. True settles the matter; false only means
// that an exact measurement is needed. With 100 pixels of room, 20 characters of 4 pixels give 20
// + 80 = 100 and pass, while 21 give 105 and are left to CheckWidth, although they may take just
// 84.
bool Checker::Measure::SurelyFits(const QString &text)
{
    // A pixel a character on top, for rounding and kerning.
    qint64 bound = text.size();
    for (const QChar c : text) {
        // Half of a surrogate pair has no width of its own, so such a text goes to the exact
        // measurement.
        if (c.isSurrogate())
            return false;
        int &advance = advances[c.unicode()];
        if (advance < 0)
            advance = metrics.horizontalAdvance(c);
        bound += advance;
        if (bound > room)
            return false;
    }
    return true;
}

// Measures in two steps: the cheap bound lets short texts through, and only the rest are laid out
// in full. `shown` must be the text as the widget draws it, with mnemonic marks already removed,
// because the character counts in the warning refer to it.
void Checker::CheckWidth(const QString &shown, bool caption, qint64 line)
{
    if (shown.isEmpty() || m_screens.empty())
        return;
    const auto room
        = [caption](const Screen &screen) { return caption ? screen.captionRoom : screen.optionRoom; };
    Measure &measure = caption ? *m_caption : *m_option;
    if (measure.SurelyFits(shown))
        return;
    const QFontMetrics &metrics = measure.metrics;
    // The exact width. A text that only the bound rejected can still fit on every screen, and then
    // nothing is reported.
    const int width = metrics.horizontalAdvance(shown);
    if (std::none_of(m_screens.begin(), m_screens.end(), [&](const Screen &s) { return width > room(s); }))
        return;
    // The search for the number of visible characters lays out many prefixes, so it stays inside
    // the detail function and is skipped once enough places have been collected.
    Warn(Warning::TooWide, [&] {
        QStringList seen;
        for (const Screen &screen : m_screens) {
            const QString size = QStringLiteral("%1×%2").arg(screen.size.width()).arg(screen.size.height());
            seen << (width > room(screen) ? QStringLiteral("%1 на экране %2")
                                                .arg(FittingCharacters(metrics, shown, room(screen)))
                                                .arg(size)
                                          : QStringLiteral("все на экране %1").arg(size));
        }
        return QStringLiteral("%1: %2 — из %3 знаков видно %4")
            .arg(LineWord(line), Quoted(Printable(shown)))
            .arg(shown.size())
            .arg(seen.join(QStringLiteral(", ")));
    });
}

void Checker::Run(const std::function<void()> &betweenReads)
{
    // From here on each failure sets m_unreadable and m_failure and returns; Print then reports
    // that message alone.
    if (const int error = Open()) {
        m_unreadable = true;
        m_failure
            = QStringLiteral("Не удалось открыть файл теста «%1»: %2")
                  .arg(QString::fromLocal8Bit(m_path.c_str()), Win1251::ToDisplay(OpenFailureReason(error)));
        return;
    }
    // The reader reads a duplicate of the one descriptor, and the raw scan sees its bytes on the way: one
    // open, one pass. The duplicate shares the file's position; the raw scan's own reads name their offset.
    m_raw = std::make_unique<RawScan>();
    std::FILE *stream = nullptr;
    if (const int copy = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0); copy >= 0) {
        stream = ::fdopen(copy, "r");
        if (!stream) {
            // close may change errno, and the message below needs the code from fdopen. When fcntl
            // itself failed, errno still holds its code.
            const int error = errno;
            ::close(copy);
            errno = error;
        }
    }
    if (!stream) {
        m_unreadable = true;
        m_failure
            = QStringLiteral("Не удалось открыть файл теста «%1»: %2")
                  .arg(QString::fromLocal8Bit(m_path.c_str()), Win1251::ToDisplay(OpenFailureReason(errno)));
        return;
    }
    auto file = std::make_unique<TextModeFile>();
    file->Attach(stream);
    // A read error is only noted here. To the reader it looks like the end of the file, so without
    // m_readError a half-read file would pass for a short one; FinishRawScan turns it into a
    // failure.
    file->ObserveReads([this](std::string_view bytes, int error) {
        if (error != 0)
            m_readError = error;
        else
            m_raw->Feed(bytes);
    });

    // Must come before the first question loads: it clears the group's items, and CheckWidth,
    // called while pieces are observed, needs the rooms measured here.
    MeasureRooms();
    ReaderObserver = [this](const ReaderPiece &piece) { Observe(piece); };
    struct Detach {
        // Runs on every way out of Run, the early returns and the exception path included, so the
        // reader is never left with a callback into a checker that is gone.
        ~Detach()
        {
            ReaderObserver = nullptr;
            // The stream reads into this checker; it must not outlive it (a finished test has closed it).
            EndTest();
        }
    } detach;
    try {
        // Loading a question calls Observe for each piece, so m_block is complete when the loop
        // body begins. It has to be emptied after listing and before the next load; otherwise the
        // next question would inherit these lines. When loading returns false, m_block holds
        // whatever came after the last question asked, and ListCutOff uses that.
        for (bool more = StartTestWith(std::move(file)); more; more = LoadQuestion()) {
            ListAsked();
            m_block = {};
            JudgeAnswer();
        }
    } catch (const Exception &e) {
        m_unreadable = true;
        m_failure = Win1251::ToDisplay(e.Message);
        return;
    }
    if (m_part > 0)
        FinishPhysicalLine(); // the last line had no LF

    // The reader is done with the file by now, but the bytes behind a Ctrl-Z have yet to be read.
    if (betweenReads)
        betweenReads();
    // Goes before ListCutOff, because it sets m_ctrlZLine, which decides what cut the last
    // question off.
    if (!FinishRawScan())
        return;
    ListCutOff();
    if (QuestionCount == 0)
        Warn(Warning::NoQuestion);

    // A file in the wrong encoding is told as such first; the zero bytes, Ctrl-Z bytes and CR bytes its
    // encoding puts everywhere would only bury that under their places.
    const bool utf16 = m_warnings.count(Warning::Utf16) > 0;
    if (utf16 || m_warnings.count(Warning::Utf8) > 0) {
        for (Warning kind : {Warning::ZeroByte, Warning::CtrlZ, Warning::CutOffByCtrlZ})
            m_warnings.erase(kind);
        // In UTF-16 a zero byte stands between CR and LF, so every ordinary line end looks like a
        // lone CR. UTF-8 keeps the two side by side, and there the warning still means something.
        if (utf16)
            m_warnings.erase(Warning::LoneCr);
    }
}

// Called for each piece the reader takes, in file order. A line longer than the reader's limit
// arrives as several pieces, so m_line moves on only after a piece that ends in LF, while m_part
// and m_lineBytes add up over the pieces in between.
void Checker::Observe(const ReaderPiece &piece)
{
    const qint64 line = m_line;
    // A blank piece that no marker classifies needs nothing but the line's count below; a huge file is made
    // of those.
    if (piece.kind != ReaderPiece::Ignored || !piece.trimmed.empty())
        ObservePiece(piece, line);
    // Something other than blanks stands beyond the first piece. A long line whose excess is only
    // blanks loses no text and gets no warning.
    if (m_part > 0 && !piece.blank)
        m_lineSpills = true;
    // One place per line, however many pieces of it hold zero bytes.
    if (piece.zeroByte && m_zeroByteLine != line) {
        Warn(Warning::ZeroByte, [&] { return LineWord(line); });
        m_zeroByteLine = line;
    }
    const bool lineEnds = !piece.raw.empty() && piece.raw.back() == '\n';
    // The length is counted without the LF, so that it can be compared with PieceLimit.
    m_lineBytes += static_cast<qint64>(piece.raw.size()) - (lineEnds ? 1 : 0);
    ++m_part;
    if (lineEnds) {
        // The line's totals are closed before m_line moves on, so that a warning names the line
        // just finished.
        FinishPhysicalLine();
        ++m_line;
    }
}

void Checker::ObservePiece(const ReaderPiece &piece, qint64 line)
{
    const std::string_view trimmed = piece.trimmed;
    // Reports text in front of the first marker of its kind. A marker at position 0 has nothing
    // before it, and a piece without the marker is passed over.
    const auto textBefore = [&](char marker) {
        const std::size_t at = trimmed.find(marker);
        if (at > 0 && at != std::string_view::npos) {
            Warn(Warning::TextBeforeMarker, [&] {
                return QStringLiteral("%1: %2 перед «%3»")
                    .arg(LineWord(line), Quoted(Shown(trimmed.substr(0, at))), QChar::fromLatin1(marker));
            });
        }
    };
    const bool marked = piece.kind != ReaderPiece::Ignored;
    if (marked) {
        // Zero means that the block has no marked line yet. Only marked lines widen the range from
        // first to last; strays do not.
        if (m_block.first == 0)
            m_block.first = line;
        m_block.last = line;
    }
    switch (piece.kind) {
    case ReaderPiece::Question: {
        const AnsiString text(piece.text.data(), piece.text.size());
        m_block.questions.Add(line);
        textBefore('&');
        // A text is fine when hiding mnemonics gives the same result as merely halving each "&&".
        // "R&&D" gives "R&D" both ways and passes; "R&D" is shown as "RD", differs, and is
        // reported.
        if (piece.text.find('&') != std::string_view::npos) {
            QString doubled = Win1251::ToDisplay(text);
            doubled.replace(QStringLiteral("&&"), QStringLiteral("&"));
            if (CaptionShown(text) != Printable(doubled)) {
                Warn(Warning::Mnemonic, [&] {
                    return QStringLiteral("%1: %2 показывается как %3")
                        .arg(LineWord(line), Quoted(Shown(piece.text)), Quoted(CaptionShown(text)));
                });
            }
        }
        // Measured without the mnemonic marks, as the caption is drawn, and before Printable would
        // swap any characters.
        CheckWidth(Mnemonic::Parse(Win1251::ToDisplay(text)).shown, true, line);
        break;
    }
    case ReaderPiece::Option:
    case ReaderPiece::CorrectOption: {
        const bool correct = piece.kind == ReaderPiece::CorrectOption;
        // Only the first ShownOptions texts are kept for the listing, while optionCount and the
        // list of correct lines still take in every option.
        if (static_cast<qsizetype>(m_block.options.size()) < ShownOptions)
            m_block.options.push_back({line, AnsiString(piece.text.data(), piece.text.size()), correct});
        ++m_block.optionCount;
        if (correct)
            m_block.correct.Add(line);
        textBefore('#');
        // An option piece is expected to hold a "#": if none were found, the substr calls below
        // would throw.
        const std::size_t hash = trimmed.find('#');
        // The option's text starts three characters after the "#", so the third one should be a
        // blank. In "#1Moscow" it is M, and the student would see "oscow". The cast matters,
        // because Cyrillic bytes are negative where char is signed and would fail the comparison.
        if (hash + 2 < trimmed.size() && static_cast<unsigned char>(trimmed[hash + 2]) > 0x20) {
            Warn(Warning::NoSeparator, [&] {
                return QStringLiteral("%1: %2 показывается как %3")
                    .arg(LineWord(line), Quoted(Shown(trimmed.substr(hash))), Quoted(Shown(piece.text)));
            });
        }
        // The piece counts as correct although its first marker is not "#5", so that mark stands
        // further on: "#1 see #5" gets here.
        if (correct && trimmed.substr(hash, 2) != "#5") {
            Warn(Warning::CorrectMarkInText,
                [&] { return QStringLiteral("%1: %2").arg(LineWord(line), Quoted(Shown(trimmed))); });
        }
        if (piece.text.empty())
            Warn(Warning::EmptyOption, [&] { return LineWord(line); });
        else
            CheckWidth(Win1251::ToDisplay(AnsiString(piece.text.data(), piece.text.size())), false, line);
        break;
    }
    case ReaderPiece::End:
        textBefore('$');
        break;
    case ReaderPiece::Ignored:
        // Unmarked text is a stray only after a question line or an option of the same block.
        // Between a "$" and the next question the block is empty, so notes placed there raise no
        // warning.
        if (!trimmed.empty() && (m_block.questions.count > 0 || m_block.optionCount > 0)) {
            if (static_cast<qsizetype>(m_block.strays.size()) < ShownPlaces)
                m_block.strays.push_back({line, AnsiString(trimmed.data(), trimmed.size())});
            ++m_block.strayCount;
        }
        break;
    }
}

void Checker::FinishPhysicalLine()
{
    // Both conditions are needed: the line is over the limit, and a later piece of it holds more
    // than blanks. Run calls this once more at the end for a last line without an LF.
    if (m_lineBytes > PieceLimit && m_lineSpills) {
        Warn(Warning::LongLine, [&] {
            return QStringLiteral("%1: %2 байт, частей: %3")
                .arg(LineWord(m_line))
                .arg(m_lineBytes)
                .arg(m_part);
        });
    }
    m_part = 0;
    m_lineBytes = 0;
    m_lineSpills = false;
}

// Numbers the options from 1, whereas CorrectIndex counts from 0 and is negative when no option is
// correct, so that none is marked then. `markCorrect` is false for a question that is never asked.
void Checker::ListOptions(const Block &block, bool markCorrect)
{
    for (std::size_t i = 0; i < block.options.size(); ++i) {
        const Entry &option = block.options[i];
        const bool correct = markCorrect && static_cast<qint64>(i) == CorrectIndex;
        // The number goes in first and the three texts together in one call, so a "%3" in an
        // option's own text is not taken for a marker.
        m_listing << QStringLiteral("    %1) %2 — %3%4")
                         .arg(i + 1)
                         .arg(Shown(option.text.View()), LineWord(option.line),
                             correct ? QStringLiteral(", верный") : QString());
    }
    const auto shown = static_cast<qint64>(block.options.size());
    if (block.optionCount > shown) {
        QString more = QStringLiteral("    …и ещё вариантов: %1").arg(block.optionCount - shown);
        // The correct option lies beyond those listed, so it is named separately. Its line is the
        // last of the correct ones, since a later "#5" takes over from an earlier one.
        if (markCorrect && CorrectIndex >= shown)
            more += QStringLiteral("; верный — %1-й, %2")
                        .arg(CorrectIndex + 1)
                        .arg(LineWord(block.correct.last));
        m_listing << more;
    }
}

void Checker::ListAsked()
{
    // Every asked question is counted and checked, even those past ListedQuestions that are no
    // longer printed; warnings therefore cover the whole file.
    const qint64 number = ++m_asked;
    if (number <= ListedQuestions) {
        const Block &block = m_block;
        // Taken from the window itself and not from the block: when a block has no question line,
        // the group still shows the earlier text, and that is what the listing has to tell. It is
        // not shortened, unlike the quotes in warnings.
        const QString fullCaption = QStringLiteral("«%1»").arg(CaptionShown(Form2->RadioGroup1->Caption()));
        if (block.questions.count > 0) {
            m_listing << QStringLiteral("Вопрос %1 — %2: %3")
                             .arg(number)
                             .arg(LineWord(block.questions.last), fullCaption);
        } else if (block.optionCount == 0) {
            m_listing << QStringLiteral("Вопрос %1 — только строка «$»: прежний текст %2 без вариантов")
                             .arg(number)
                             .arg(fullCaption);
        } else {
            m_listing << QStringLiteral("Вопрос %1 — без своей строки с «&», под прежним текстом %2")
                             .arg(number)
                             .arg(fullCaption);
        }
        ListOptions(block, true);
        m_listing << QStringLiteral("    конец вопроса — %1").arg(LineWord(block.last));
        m_listing << QString();
    }
    CheckBlock(number);
}

// Judges one finished block by its counts. `number` is the question's place in the order of
// asking, which need not match the number that count towards the result.
void Checker::CheckBlock(qint64 number)
{
    const Block &block = m_block;
    const auto which
        = [&] { return QStringLiteral("вопрос %1, %2").arg(number).arg(Range(block.first, block.last)); };
    // A lone "$" gets this one warning; without the return it would be reported for its missing
    // question line and missing options as well. No strays are lost, because they are kept only
    // once a block has a question line or an option.
    if (block.questions.count == 0 && block.optionCount == 0) {
        Warn(Warning::EndLineAlone,
            [&] { return QStringLiteral("%1 (вопрос %2)").arg(LineWord(block.last)).arg(number); });
        return;
    }
    if (block.questions.count == 0)
        Warn(Warning::NoQuestionLine, which);
    if (block.questions.count > 1) {
        Warn(Warning::SeveralQuestionLines, [&] {
            return QStringLiteral("вопрос %1: %2, в счёт идёт %3 раза")
                .arg(number)
                .arg(Lines(block.questions.first, block.questions.count))
                .arg(block.questions.count);
        });
    }
    // The two exclude each other: a question without options has no correct one either, and only
    // the first cause is told.
    if (block.optionCount == 0)
        Warn(Warning::NoOptions, which);
    else if (CorrectIndex < 0)
        Warn(Warning::NoCorrectOption, which);
    if (block.correct.count > 1) {
        Warn(Warning::SeveralCorrect, [&] {
            return QStringLiteral("вопрос %1: %2, верный — из строки %3")
                .arg(number)
                .arg(Lines(block.correct.first, block.correct.count))
                .arg(block.correct.last);
        });
    }
    // Warn counts each stray kept here, and the ones not kept are added to the count below: with
    // 12 strays and 10 kept, the loop counts 10 and the addition makes it 12.
    for (const Entry &stray : block.strays) {
        Warn(Warning::StrayLine, [&] {
            return QStringLiteral("%1 (вопрос %2): %3")
                .arg(LineWord(stray.line))
                .arg(number)
                .arg(Quoted(Shown(stray.text.View())));
        });
    }
    // Strays beyond the ones kept are counted with the rest.
    if (block.strayCount > static_cast<qint64>(block.strays.size()))
        m_warnings[Warning::StrayLine].count += block.strayCount - static_cast<qint64>(block.strays.size());
}

void Checker::ListCutOff()
{
    const Block &block = m_block;
    // After a proper "$" Run has emptied the block, so nothing is left over and the file ended
    // cleanly.
    if (block.questions.count == 0 && block.optionCount == 0)
        return;
    const QString caption = QStringLiteral("«%1»").arg(CaptionShown(Form2->RadioGroup1->Caption()));
    m_listing << QStringLiteral("Не задаётся — %1: %2").arg(Range(block.first, block.last), caption);
    ListOptions(block, false);
    m_listing << QString();
    // FinishRawScan has set m_ctrlZLine by now; it is zero when the file has no Ctrl-Z, and then
    // the end of the file itself cut the question off.
    Warn(m_ctrlZLine ? Warning::CutOffByCtrlZ : Warning::CutOffByEnd, [&] {
        return QStringLiteral("%1: %2, в счёт идёт вопросов: %3")
            .arg(Range(block.first, block.last), caption)
            .arg(block.questions.count);
    });
}

// The bytes the reader left unread (after a Ctrl-Z), then what the raw scan found.
bool Checker::FinishRawScan()
{
    // The raw scan has already seen every byte the reader fetched, so its offset is where the rest
    // begins. Returns false on a read error, whether it came from the reader's pass or from this
    // loop.
    RawScan &raw = *m_raw;
    std::vector<char> buffer(RawChunk);
    while (m_readError == 0) {
        // pread names its position and leaves the one shared with the reader's duplicate alone.
        // Feed moves raw.offset on, so each round asks for the next bytes until zero marks the
        // end; an interrupted call is repeated.
        const ssize_t got = ::pread(m_fd, buffer.data(), buffer.size(), raw.offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            m_readError = errno;
        if (got <= 0)
            break;
        raw.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    if (m_readError != 0) {
        m_unreadable = true;
        m_failure = QStringLiteral("Не удалось прочитать файл теста «%1»: %2")
                        .arg(QString::fromLocal8Bit(m_path.c_str()), SystemErrorText(m_readError));
        return false;
    }

    // The kept lines become places with a text, and the number of those not kept is added to the
    // count, as CheckBlock does for strays.
    for (qint64 line : raw.loneCr.first)
        Warn(Warning::LoneCr, [&] { return LineWord(line); });
    if (raw.loneCr.count > static_cast<qint64>(raw.loneCr.first.size()))
        m_warnings[Warning::LoneCr].count += raw.loneCr.count - static_cast<qint64>(raw.loneCr.first.size());
    // Lines are numbered from 1, so zero is free to mean that there is no Ctrl-Z.
    m_ctrlZLine = raw.ctrlZ >= 0 ? raw.ctrlZLine : 0;
    // A Ctrl-Z followed only by blanks or more Ctrl-Z bytes hides no text, so it goes unreported.
    if (raw.ctrlZ >= 0 && !raw.onlyFiller) {
        Warn(Warning::CtrlZ, [&] {
            return QStringLiteral("%1, байт %2 файла: после него не читается ещё %3 байт")
                .arg(LineWord(raw.ctrlZLine))
                .arg(raw.ctrlZ + 1)
                .arg(raw.afterCtrlZ);
        });
    }
    const std::string_view head(raw.start);
    const bool utf8Mark = head.substr(0, 3) == "\xEF\xBB\xBF";
    // At most one encoding warning comes out of this chain, the surest sign first: a UTF-16 mark,
    // then the pattern of zero bytes, then valid UTF-8 text, and last a UTF-8 mark on a file whose
    // remaining text did not pass for UTF-8.
    if (head.substr(0, 2) == "\xFF\xFE" || head.substr(0, 2) == "\xFE\xFF") {
        Warn(Warning::Utf16);
    } else if (const char order = Utf16WithoutMark(head)) {
        // Without a mark iconv cannot tell the byte order from the file, so the place names the
        // exact encoding to use in the advised command.
        Warn(Warning::Utf16, [order] {
            return QStringLiteral("без метки порядка байтов: укажите iconv -f %1")
                .arg(order == 'L' ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE"));
        });
    } else if (raw.utf8.LooksLikeUtf8()) {
        Warn(Warning::Utf8,
            [utf8Mark] { return utf8Mark ? QStringLiteral("с меткой порядка байтов в начале") : QString(); });
    } else if (utf8Mark) {
        Warn(Warning::ByteOrderMark);
    }
    return true;
}

void Checker::Print(CheckReport &report) const
{
    // A failure replaces the whole report: whatever was listed before a read error is dropped,
    // since it may describe only part of the file.
    if (m_unreadable) {
        report.lines << QStringLiteral("testmark-check: ") + m_failure;
        report.exitCode = Unreadable;
        return;
    }
    report.lines << QStringLiteral("Файл теста «%1»").arg(QString::fromLocal8Bit(m_path.c_str()))
                 << QString();
    report.lines << m_listing;
    if (m_asked > ListedQuestions) {
        report.lines << QStringLiteral("…и ещё вопросов: %1 (здесь показаны первые %2)")
                            .arg(m_asked - ListedQuestions)
                            .arg(ListedQuestions)
                     << QString();
    }
    // The two numbers can differ: a block with two "&" lines is asked once but counts twice, and a
    // block without one is asked but does not count.
    report.lines << QStringLiteral("Вопросов ученику будет задано: %1. В счёт результата идёт вопросов: %2.")
                        .arg(m_asked)
                        .arg(QuestionCount);
    if (m_warnings.empty()) {
        report.lines << QStringLiteral("Предупреждений нет.");
        report.exitCode = Clean;
        return;
    }
    report.lines << QString() << QStringLiteral("Предупреждения:");
    for (const auto &[kind, places] : m_warnings) {
        report.warnings.push_back(kind);
        const WarningText text = TextOf(kind, m_path);
        const QString advice = text.advice.left(1).toLower() + text.advice.mid(1);
        report.lines << QString() << QStringLiteral("* ") + text.what << QStringLiteral("  Совет: ") + advice;
        // Empty texts come from warnings about the whole file and are left out, though they still
        // count as a place.
        for (const QString &place : places.shown) {
            if (!place.isEmpty())
                report.lines << QStringLiteral("  ") + place;
        }
        // `count` includes the places whose text was never built, so the difference is the number
        // left unshown: a count of ShownPlaces + 3 gives 3.
        if (places.count > ShownPlaces)
            report.lines << QStringLiteral("  …и ещё мест: %1").arg(places.count - ShownPlaces);
    }
    report.exitCode = Warnings;
}
