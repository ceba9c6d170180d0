#include "checker/Checker.h"

#include "base/Exception.h"
#include "base/Mnemonic.h"
#include "base/Win1251.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Longest piece the reader takes from a line; see LineBuffer.
constexpr int PieceLimit = static_cast<int>(sizeof LineBuffer) - 1;
// Places listed under one warning before the rest are only counted.
constexpr qsizetype ShownPlaces = 10;
// Texts quoted in a warning are cut to this many characters.
constexpr qsizetype QuotedLength = 40;

bool Blank(std::string_view bytes)
{
    return std::all_of(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

// Control characters would act on the terminal; they are shown as their pictures instead.
QString Printable(QString text)
{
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

QString Quoted(QString text)
{
    if (text.size() > QuotedLength)
        text = text.left(QuotedLength - 1) + QStringLiteral("…");
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString ShellQuoted(const std::string &path)
{
    QString text = QString::fromLocal8Bit(path.c_str());
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString Lines(const std::vector<int> &lines)
{
    QStringList numbers;
    for (int line : lines)
        numbers << QString::number(line);
    return (lines.size() == 1 ? QStringLiteral("строка ") : QStringLiteral("строки "))
        + numbers.join(QStringLiteral(", "));
}

QString Range(int first, int last)
{
    return first == last ? QStringLiteral("строка %1").arg(first)
                         : QStringLiteral("строки %1–%2").arg(first).arg(last);
}

// Valid UTF-8 with at least one character beyond ASCII; Russian text in Windows-1251 practically never is.
bool LooksLikeUtf8(std::string_view bytes)
{
    bool multibyte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return false;
        if (i + extra >= bytes.size() && extra > 0)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        multibyte = multibyte || extra > 0;
        i += extra + 1;
    }
    return multibyte;
}

struct WarningText {
    QString what;
    QString advice;
};

WarningText TextOf(Checker::Warning kind, const std::string &path)
{
    using W = Checker::Warning;
    const QString file = ShellQuoted(path);
    const QString converted = ShellQuoted(path + ".1251");
    switch (kind) {
    case W::Utf16:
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
    return {};
}

} // namespace

Checker::Checker(std::string path)
    : m_path(std::move(path))
{ }

CheckReport Checker::Check(const std::string &path)
{
    Checker checker(path);
    checker.Run();
    CheckReport report;
    checker.Print(report);
    return report;
}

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

QString Checker::LineWord(int line) const
{
    return QStringLiteral("строка %1").arg(line);
}

void Checker::Warn(Warning kind, const QString &detail)
{
    m_warnings[kind] << detail;
}

void Checker::Run()
{
    ReaderObserver = [this](const ReaderPiece &piece) { Observe(piece); };
    struct Detach {
        ~Detach() { ReaderObserver = nullptr; }
    } detach;
    try {
        for (bool more = StartTestFrom(m_path); more; more = LoadQuestion()) {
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

    std::ifstream file(m_path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad() || !file.is_open()) {
        m_unreadable = true;
        m_failure
            = QStringLiteral("Не удалось прочитать файл теста «%1»: %2")
                  .arg(QString::fromLocal8Bit(m_path.c_str()), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    ScanRawBytes(bytes);
    ListCutOff();
    if (QuestionCount == 0)
        Warn(Warning::NoQuestion);
}

void Checker::Observe(const ReaderPiece &piece)
{
    const int line = m_line;
    ObservePiece(piece, line);
    if (m_part > 0 && !Blank(piece.raw))
        m_lineSpills = true;
    if (std::memchr(piece.raw.data(), 0, piece.raw.size()))
        Warn(Warning::ZeroByte, LineWord(line));
    const bool lineEnds = !piece.raw.empty() && piece.raw.back() == '\n';
    m_lineBytes += static_cast<int>(piece.raw.size()) - (lineEnds ? 1 : 0);
    ++m_part;
    if (lineEnds) {
        FinishPhysicalLine();
        ++m_line;
    }
}

void Checker::ObservePiece(const ReaderPiece &piece, int line)
{
    const std::string_view trimmed = piece.trimmed;
    const auto textBefore = [&](char marker) {
        const std::size_t at = trimmed.find(marker);
        if (at > 0 && at != std::string_view::npos) {
            Warn(Warning::TextBeforeMarker,
                QStringLiteral("%1: %2 перед «%3»")
                    .arg(LineWord(line), Quoted(Shown(trimmed.substr(0, at))), QChar::fromLatin1(marker)));
        }
    };
    const bool marked = piece.kind != ReaderPiece::Ignored;
    if (marked) {
        if (m_block.first == 0)
            m_block.first = line;
        m_block.last = line;
    }
    switch (piece.kind) {
    case ReaderPiece::Question: {
        const AnsiString text(piece.text.data(), piece.text.size());
        m_block.questions.push_back({line, text});
        textBefore('&');
        if (piece.text.find('&') != std::string_view::npos) {
            QString doubled = Win1251::ToDisplay(text);
            doubled.replace(QStringLiteral("&&"), QStringLiteral("&"));
            if (CaptionShown(text) != Printable(doubled)) {
                Warn(Warning::Mnemonic,
                    QStringLiteral("%1: %2 показывается как %3")
                        .arg(LineWord(line), Quoted(Shown(piece.text)), Quoted(CaptionShown(text))));
            }
        }
        break;
    }
    case ReaderPiece::Option:
    case ReaderPiece::CorrectOption: {
        const bool correct = piece.kind == ReaderPiece::CorrectOption;
        m_block.options.push_back({line, AnsiString(piece.text.data(), piece.text.size()), correct});
        textBefore('#');
        const std::size_t hash = trimmed.find('#');
        if (hash + 2 < trimmed.size() && static_cast<unsigned char>(trimmed[hash + 2]) > 0x20) {
            Warn(Warning::NoSeparator,
                QStringLiteral("%1: %2 показывается как %3")
                    .arg(LineWord(line), Quoted(Shown(trimmed.substr(hash))), Quoted(Shown(piece.text))));
        }
        if (correct && trimmed.substr(hash, 2) != "#5")
            Warn(Warning::CorrectMarkInText,
                QStringLiteral("%1: %2").arg(LineWord(line), Quoted(Shown(trimmed))));
        if (piece.text.empty())
            Warn(Warning::EmptyOption, LineWord(line));
        break;
    }
    case ReaderPiece::End:
        textBefore('$');
        break;
    case ReaderPiece::Ignored:
        if (!trimmed.empty() && (!m_block.questions.empty() || !m_block.options.empty()))
            m_block.strays.push_back({line, AnsiString(trimmed.data(), trimmed.size())});
        break;
    }
}

void Checker::FinishPhysicalLine()
{
    if (m_lineBytes > PieceLimit && m_lineSpills) {
        Warn(Warning::LongLine,
            QStringLiteral("%1: %2 байт, частей: %3").arg(LineWord(m_line)).arg(m_lineBytes).arg(m_part));
    }
    m_part = 0;
    m_lineBytes = 0;
    m_lineSpills = false;
}

void Checker::ListAsked()
{
    const int number = ++m_asked;
    const Block &block = m_block;
    const QString fullCaption = QStringLiteral("«%1»").arg(CaptionShown(Form2->RadioGroup1->Caption()));
    if (!block.questions.empty()) {
        m_listing << QStringLiteral("Вопрос %1 — %2: %3")
                         .arg(number)
                         .arg(LineWord(block.questions.back().line), fullCaption);
    } else if (block.options.empty()) {
        m_listing << QStringLiteral("Вопрос %1 — только строка «$»: прежний текст %2 без вариантов")
                         .arg(number)
                         .arg(fullCaption);
    } else {
        m_listing << QStringLiteral("Вопрос %1 — без своей строки с «&», под прежним текстом %2")
                         .arg(number)
                         .arg(fullCaption);
    }
    for (std::size_t i = 0; i < block.options.size(); ++i) {
        const Entry &option = block.options[i];
        const bool correct = static_cast<int>(i) == CorrectIndex;
        m_listing << QStringLiteral("    %1) %2 — %3%4")
                         .arg(i + 1)
                         .arg(Shown(option.text.View()), LineWord(option.line),
                             correct ? QStringLiteral(", верный") : QString());
    }
    m_listing << QStringLiteral("    конец вопроса — %1").arg(LineWord(block.last));
    m_listing << QString();
    CheckBlock(number);
}

void Checker::CheckBlock(int number)
{
    const Block &block = m_block;
    const QString which = QStringLiteral("вопрос %1, %2").arg(number).arg(Range(block.first, block.last));
    if (block.questions.empty() && block.options.empty()) {
        Warn(Warning::EndLineAlone, QStringLiteral("%1 (вопрос %2)").arg(LineWord(block.last)).arg(number));
        return;
    }
    if (block.questions.empty())
        Warn(Warning::NoQuestionLine, which);
    if (block.questions.size() > 1) {
        std::vector<int> lines;
        for (const Entry &question : block.questions)
            lines.push_back(question.line);
        Warn(Warning::SeveralQuestionLines,
            QStringLiteral("вопрос %1: %2, в счёт идёт %3 раза")
                .arg(number)
                .arg(Lines(lines))
                .arg(lines.size()));
    }
    if (block.options.empty())
        Warn(Warning::NoOptions, which);
    else if (CorrectIndex < 0)
        Warn(Warning::NoCorrectOption, which);
    std::vector<int> correct;
    for (const Entry &option : block.options) {
        if (option.correct)
            correct.push_back(option.line);
    }
    if (correct.size() > 1) {
        Warn(Warning::SeveralCorrect,
            QStringLiteral("вопрос %1: %2, верный — из строки %3")
                .arg(number)
                .arg(Lines(correct))
                .arg(correct.back()));
    }
    for (const Entry &stray : block.strays) {
        Warn(Warning::StrayLine,
            QStringLiteral("%1 (вопрос %2): %3")
                .arg(LineWord(stray.line))
                .arg(number)
                .arg(Quoted(Shown(stray.text.View()))));
    }
}

void Checker::ListCutOff()
{
    const Block &block = m_block;
    if (block.questions.empty() && block.options.empty())
        return;
    const QString caption = QStringLiteral("«%1»").arg(CaptionShown(Form2->RadioGroup1->Caption()));
    m_listing << QStringLiteral("Не задаётся — %1: %2").arg(Range(block.first, block.last), caption);
    for (std::size_t i = 0; i < block.options.size(); ++i) {
        m_listing << QStringLiteral("    %1) %2 — %3")
                         .arg(i + 1)
                         .arg(Shown(block.options[i].text.View()), LineWord(block.options[i].line));
    }
    m_listing << QString();
    Warn(m_ctrlZLine ? Warning::CutOffByCtrlZ : Warning::CutOffByEnd,
        QStringLiteral("%1: %2, в счёт идёт вопросов: %3")
            .arg(Range(block.first, block.last), caption)
            .arg(block.questions.size()));
}

void Checker::ScanRawBytes(const std::string &bytes)
{
    const std::string_view all(bytes);
    const std::size_t ctrlZ = std::min(all.find('\x1A'), all.size());
    const std::string_view read = all.substr(0, ctrlZ);

    int line = 1;
    int loneCrLine = 0;
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i] == '\n') {
            ++line;
        } else if (read[i] == '\r' && line != loneCrLine) {
            const std::size_t next = read.find_first_not_of('\r', i);
            if (next != std::string_view::npos && read[next] != '\n') {
                Warn(Warning::LoneCr, LineWord(line));
                loneCrLine = line;
            }
        }
    }
    if (ctrlZ < all.size()) {
        m_ctrlZLine = line;
        const std::string_view after = all.substr(ctrlZ + 1);
        const bool onlyFiller = std::all_of(after.begin(), after.end(),
            [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == '\x1A'; });
        if (!onlyFiller) {
            Warn(Warning::CtrlZ,
                QStringLiteral("%1, байт %2 файла: после него не читается ещё %3 байт")
                    .arg(LineWord(line))
                    .arg(ctrlZ + 1)
                    .arg(after.size()));
        }
    }

    const bool utf8Mark = all.substr(0, 3) == "\xEF\xBB\xBF";
    if (all.substr(0, 2) == "\xFF\xFE" || all.substr(0, 2) == "\xFE\xFF")
        Warn(Warning::Utf16);
    else if (LooksLikeUtf8(read.substr(utf8Mark ? 3 : 0)))
        Warn(Warning::Utf8, utf8Mark ? QStringLiteral("с меткой порядка байтов в начале") : QString());
    else if (utf8Mark)
        Warn(Warning::ByteOrderMark);
}

void Checker::Print(CheckReport &report) const
{
    if (m_unreadable) {
        report.lines << QStringLiteral("testmark-check: ") + m_failure;
        report.exitCode = Unreadable;
        return;
    }
    report.lines << QStringLiteral("Файл теста «%1»").arg(QString::fromLocal8Bit(m_path.c_str()))
                 << QString();
    report.lines << m_listing;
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
        for (qsizetype i = 0; i < places.size() && i < ShownPlaces; ++i) {
            if (!places[i].isEmpty())
                report.lines << QStringLiteral("  ") + places[i];
        }
        if (places.size() > ShownPlaces)
            report.lines << QStringLiteral("  …и ещё мест: %1").arg(places.size() - ShownPlaces);
    }
    report.exitCode = Warnings;
}
