/*
 * Walks a test file once with the program's own question reader and reports what the student would
 * see and where the file would mislead. Each piece the reader takes goes through Observe, which
 * gathers the current block; when the reader asks a question, that block is listed, checked and
 * cleared. The same reads feed a raw byte scan on the way, which afterwards reads on past the
 * point where the reader stopped and judges line ends, Ctrl-Z and encoding. The observer, the
 * question count and Form2 live outside the object, so two checks must not run at the same time.
 */
#include "checker/window/Checker.h"

#include "base/Exception.h"
#include "base/FilePath.h"
#include "base/Mnemonic.h"
#include "base/SystemError.h"
#include "base/Win1251.h"
#include "checker/core/EncodingAdvice.h"
#include "checker/core/RawScan.h"
#include "checker/core/ReportText.h"
#include "reader/QuestionRecorder.h"
#include "toolkit/TRadioGroup.h"

using ReportText::LineWord;
using ReportText::Quoted;
using ReportText::Shown;

namespace {

// Longest piece the reader takes from a line; see LineBuffer.
constexpr int PieceLimit = static_cast<int>(sizeof LineBuffer) - 1;

// Raising the window's limit alone would make the TooManyOptions text and check wrong, so the
// build stops until both agree.
static_assert(OptionLimit == TRadioGroup::MaxItems, "the warning names the test window's own limit");

} // namespace

// The report is built from m_path, not from the moved-out parameter, so m_path must be declared
// before m_report in the class.
Checker::Checker(std::string path)
    : m_path(std::move(path))
    , m_report(m_path)
{ }

// Defined here, where RawScan is a complete type, which destroying the owned scan requires.
Checker::~Checker() = default;

// A failure replaces the whole report, warnings gathered so far included. QuestionCount is not
// part of the checker, so it is read at once, before another walk can change it.
CheckReport Checker::Check(const std::string &path, const std::function<void()> &betweenReads)
{
    Checker checker(path);
    checker.Run(betweenReads);
    return checker.m_failure ? ReportWriter::Failure(*checker.m_failure)
                             : checker.m_report.Report(checker.m_asked, QuestionCount);
}

void Checker::Fail(const QString &reason)
{
    m_failure = reason;
}

// The order of steps matters: measure, walk the reader, finish the last line, finish the raw scan,
// and only then word the block left open, whose warning depends on the Ctrl-Z the raw scan found.
// Any failure sets m_failure and returns early.
void Checker::Run(const std::function<void()> &betweenReads)
{
    const QString name = FilePathToText(m_path);
    const auto cannotOpen = [&](int error) {
        Fail(QStringLiteral("Не удалось открыть файл теста «%1»: %2")
                 .arg(name, Win1251::ToDisplay(OpenFailureReason(error))));
    };
    if (const int error = m_file.Open(m_path))
        return cannotOpen(error);
    // The reader reads a stream of its own over the one open file, and the raw scan sees its bytes on the
    // way: one open, one pass.
    m_raw = std::make_unique<RawScan>();
    int error = 0;
    std::unique_ptr<TextModeFile> file = m_file.ReaderStream(error);
    if (!file)
        return cannotOpen(error);
    // A failed read is only noted here; FinishRawScan turns it into the report's failure after the
    // walk. The callback holds this, so the stream must not outlive the checker.
    file->ObserveReads([this](std::string_view bytes, int error) {
        if (error != 0)
            m_readError = error;
        else
            m_raw->Feed(bytes);
    });

    // Must come before the walk, since CheckWidth compares texts with these measurements while
    // pieces arrive.
    m_rooms.Measure(Form2);
    ReaderObserver = [this](const ReaderPiece &piece) { Observe(piece); };
    // Clears the observer on each way out of Run, an exception included; left set, it would call
    // into a checker that no longer exists.
    struct Detach {
        ~Detach() { ReaderObserver = nullptr; }
    } detach;
    // Read on a recorder, the test window only measures: the reader's display is put back and its stream,
    // which reads into this checker, closed when the walk ends.
    try {
        // Relies on Observe having already seen the pieces of this block, its "$" line included.
        // Clearing m_block starts the next one, and whatever is in it after the walk is a block
        // that no "$" closed.
        const auto asked = [this](const QuestionRecorder::Block &block) {
            ListAsked(block);
            m_block = {};
        };
        m_caption
            = QuestionRecorder::Read(std::move(file), asked, Form2->RadioGroup1->Caption()).afterEnd.caption;
    } catch (const Exception &e) {
        return Fail(Win1251::ToDisplay(e.Message));
    }
    if (m_part > 0)
        FinishPhysicalLine(); // the last line had no LF

    // Runs between the reader's walk and the reading of the rest; an empty function is allowed.
    if (betweenReads)
        betweenReads();
    if (!FinishRawScan())
        return;
    ListCutOff();
    if (QuestionCount == 0)
        m_report.Warn(Warning::NoQuestion);

    // A file in the wrong encoding is told as such first; the zero bytes, Ctrl-Z bytes and CR bytes its
    // encoding puts everywhere would only bury that under their places.
    const bool utf16 = m_report.Has(Warning::Utf16);
    // Only UTF-16 spoils the CR check: there CR LF is 0D 00 0A 00 in little-endian order, so a
    // zero byte follows each CR. In UTF-8 both stay single adjacent bytes, so a lone CR is a real
    // finding and its warning is kept.
    if (utf16 || m_report.Has(Warning::Utf8)) {
        for (Warning kind : {Warning::ZeroByte, Warning::CtrlZ, Warning::CutOffByCtrlZ})
            m_report.Drop(kind);
        if (utf16)
            m_report.Drop(Warning::LoneCr);
    }
}

// One physical line may arrive as several pieces. m_part counts those already seen of the current
// line, m_lineBytes their length, and m_line moves on only with the piece that ends in LF.
void Checker::Observe(const ReaderPiece &piece)
{
    const qint64 line = m_line;
    // A blank piece that no marker classifies needs nothing but the line's count below; a huge file is made
    // of those.
    if (piece.kind != ReaderPiece::Ignored || !piece.trimmed.empty())
        ObservePiece(piece, line);
    // m_part is still the number of earlier pieces here, so this marks a line with something other
    // than blanks beyond its first piece.
    if (m_part > 0 && !piece.blank)
        m_lineSpills = true;
    // One place per line, however many pieces of it hold zero bytes.
    if (piece.zeroByte && m_zeroByteLine != line) {
        m_report.Warn(Warning::ZeroByte, [&] { return LineWord(line); });
        m_zeroByteLine = line;
    }
    const bool lineEnds = !piece.raw.empty() && piece.raw.back() == '\n';
    // The LF is left out, so the length compares directly with PieceLimit.
    m_lineBytes += static_cast<qint64>(piece.raw.size()) - (lineEnds ? 1 : 0);
    ++m_part;
    if (lineEnds) {
        // Finished before m_line moves on, because the LongLine warning names m_line.
        FinishPhysicalLine();
        ++m_line;
    }
}

void Checker::ObservePiece(const ReaderPiece &piece, qint64 line)
{
    const std::string_view trimmed = piece.trimmed;
    // Warns of text the student won't see: in "1) &Name" the marker is at 3, so "1) " is quoted. A
    // marker at 0 or none at all gives no warning.
    const auto textBefore = [&](char marker) {
        const std::size_t at = trimmed.find(marker);
        if (at > 0 && at != std::string_view::npos) {
            m_report.Warn(Warning::TextBeforeMarker, [&] {
                return QStringLiteral("%1: %2 перед «%3»")
                    .arg(LineWord(line), Quoted(Shown(trimmed.substr(0, at))), QChar::fromLatin1(marker));
            });
        }
    };
    const bool marked = piece.kind != ReaderPiece::Ignored;
    if (marked) {
        // Zero means that no marked line of this block has come yet. Stray lines don't widen the
        // range.
        if (m_block.first == 0)
            m_block.first = line;
        m_block.last = line;
    }
    switch (piece.kind) {
    case ReaderPiece::Question: {
        const AnsiString text(piece.text.data(), piece.text.size());
        m_block.questions.Add(line);
        textBefore('&');
        // Compares the caption as displayed with the text as its writer would read it. "R&D" shows
        // as "RD" and is warned of; "A && B" gives "A & B" both ways and is not.
        if (piece.text.find('&') != std::string_view::npos) {
            QString doubled = Win1251::ToDisplay(text);
            doubled.replace(QStringLiteral("&&"), QStringLiteral("&"));
            if (ReportText::CaptionShown(text) != ReportText::Printable(doubled)) {
                m_report.Warn(Warning::Mnemonic, [&] {
                    return QStringLiteral("%1: %2 показывается как %3")
                        .arg(LineWord(line), Quoted(Shown(piece.text)),
                            Quoted(ReportText::CaptionShown(text)));
                });
            }
        }
        // Measured without the hidden "&", which takes no room on the screen.
        CheckWidth(Mnemonic::Parse(Win1251::ToDisplay(text)).shown, true, line);
        break;
    }
    case ReaderPiece::Option:
    case ReaderPiece::CorrectOption: {
        const bool correct = piece.kind == ReaderPiece::CorrectOption;
        // Only the options that can be listed keep their text, so a huge block stays small in
        // memory; optionCount still counts the rest for the checks.
        if (static_cast<qsizetype>(m_block.options.size()) < ShownOptions)
            m_block.options.push_back({line, AnsiString(piece.text.data(), piece.text.size()), correct});
        ++m_block.optionCount;
        if (correct)
            m_block.correct.Add(line);
        textBefore('#');
        const std::size_t hash = trimmed.find('#');
        // Looks at the character after the digit: in "#1Москва" it is a letter, which the cut
        // would swallow, while in "#1 Москва" it is a space. A bare "#1" ends before it and is
        // left to the EmptyOption check.
        if (hash + 2 < trimmed.size() && static_cast<unsigned char>(trimmed[hash + 2]) > 0x20) {
            m_report.Warn(Warning::NoSeparator, [&] {
                return QStringLiteral("%1: %2 показывается как %3")
                    .arg(LineWord(line), Quoted(Shown(trimmed.substr(hash))), Quoted(Shown(piece.text)));
            });
        }
        // For "#2 see #5" the first marker is "#2" though the reader took the option as correct,
        // so the "#5" was found further on.
        if (correct && trimmed.substr(hash, 2) != "#5") {
            m_report.Warn(Warning::CorrectMarkInText,
                [&] { return QStringLiteral("%1: %2").arg(LineWord(line), Quoted(Shown(trimmed))); });
        }
        if (piece.text.empty())
            m_report.Warn(Warning::EmptyOption, [&] { return LineWord(line); });
        else
            CheckWidth(Win1251::ToDisplay(AnsiString(piece.text.data(), piece.text.size())), false, line);
        break;
    }
    case ReaderPiece::End:
        textBefore('$');
        break;
    case ReaderPiece::Ignored:
        // Counts only once a question or option has begun the block; unmarked text between
        // questions is passed over silently.
        if (!trimmed.empty() && (m_block.questions.count > 0 || m_block.optionCount > 0)) {
            if (static_cast<qsizetype>(m_block.strays.size()) < ShownPlaces)
                m_block.strays.push_back({line, AnsiString(trimmed.data(), trimmed.size())});
            ++m_block.strayCount;
        }
        break;
    }
}

// The fit on each screen is worked out inside the lambda, so only for places whose words are still
// listed.
void Checker::CheckWidth(const QString &shown, bool caption, qint64 line)
{
    if (!m_rooms.TooWide(shown, caption))
        return;
    m_report.Warn(
        Warning::TooWide, [&] { return ReportText::TooWide(line, shown, m_rooms.Fitting(shown, caption)); });
}

void Checker::FinishPhysicalLine()
{
    // Both conditions are needed: a line that is too long only by trailing blanks loses no text
    // and gives no warning.
    if (m_lineBytes > PieceLimit && m_lineSpills) {
        m_report.Warn(Warning::LongLine, [&] {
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

// Called for each question put to the student. Listing stops after ListedQuestions, but numbering
// and checks go on to the last one, so the warnings cover the whole file.
void Checker::ListAsked(const QuestionRecorder::Block &shown)
{
    const qint64 number = ++m_asked;
    if (number <= ListedQuestions)
        m_report.ListAsked(number, m_block, shown.caption, shown.correct);
    CheckBlock(number, shown.correct);
}

// `correct` is the index of the correct option, negative for none. The lambdas refer to m_block,
// which stays filled until the caller clears it; Warn runs them at once or not at all.
void Checker::CheckBlock(qint64 number, std::int32_t correct)
{
    const CheckedBlock &block = m_block;
    const auto which = [&] {
        return QStringLiteral("вопрос %1, %2").arg(number).arg(ReportText::Range(block.first, block.last));
    };
    if (block.questions.count == 0 && block.optionCount == 0) {
        m_report.Warn(Warning::EndLineAlone,
            [&] { return QStringLiteral("%1 (вопрос %2)").arg(LineWord(block.last)).arg(number); });
        // Without this return a lone "$" would also be reported as lacking a question line and
        // options.
        return;
    }
    if (block.questions.count == 0)
        m_report.Warn(Warning::NoQuestionLine, which);
    if (block.questions.count > 1) {
        m_report.Warn(Warning::SeveralQuestionLines, [&] {
            return QStringLiteral("вопрос %1: %2, в счёт идёт %3 раза")
                .arg(number)
                .arg(ReportText::Lines(block.questions.first, block.questions.count))
                .arg(block.questions.count);
        });
    }
    // A block without options has no correct one either; the else keeps it to the one warning that
    // explains the cause.
    if (block.optionCount == 0)
        m_report.Warn(Warning::NoOptions, which);
    else if (correct < 0)
        m_report.Warn(Warning::NoCorrectOption, which);
    if (block.optionCount > OptionLimit)
        m_report.Warn(Warning::TooManyOptions, which);
    if (block.correct.count > 1) {
        m_report.Warn(Warning::SeveralCorrect, [&] {
            return QStringLiteral("вопрос %1: %2, верный — из строки %3")
                .arg(number)
                .arg(ReportText::Lines(block.correct.first, block.correct.count))
                .arg(block.correct.last);
        });
    }
    // Strays are warned of here rather than when read, because the question's number is known only
    // once it is asked.
    for (const CheckedBlock::Entry &stray : block.strays) {
        m_report.Warn(Warning::StrayLine, [&] {
            return QStringLiteral("%1 (вопрос %2): %3")
                .arg(LineWord(stray.line))
                .arg(number)
                .arg(Quoted(Shown(stray.text.View())));
        });
    }
    // Strays beyond the ones kept are counted with the rest.
    if (block.strayCount > static_cast<qint64>(block.strays.size()))
        m_report.CountMore(Warning::StrayLine, block.strayCount - static_cast<qint64>(block.strays.size()));
}

// Does nothing if the last block was closed. Otherwise the caption is the one left on display
// after the end of the file, which the reader's walk returned.
void Checker::ListCutOff()
{
    const CheckedBlock &block = m_block;
    if (block.questions.count == 0 && block.optionCount == 0)
        return;
    const QString caption = QStringLiteral("«%1»").arg(ReportText::CaptionShown(m_caption));
    m_report.ListCutOff(block, caption);
    // Lines count from 1, so a nonzero m_ctrlZLine means that a Ctrl-Z ended the file for the
    // reader.
    m_report.Warn(m_ctrlZLine ? Warning::CutOffByCtrlZ : Warning::CutOffByEnd, [&] {
        return QStringLiteral("%1: %2, в счёт идёт вопросов: %3")
            .arg(ReportText::Range(block.first, block.last), caption)
            .arg(block.questions.count);
    });
}

// The bytes the reader left unread (after a Ctrl-Z), then what the raw scan found.
bool Checker::FinishRawScan()
{
    RawScan &raw = *m_raw;
    // Goes on from the offset the scan has reached, so no byte is fed twice. An error from the
    // walk is kept and nothing more is read.
    if (m_readError == 0)
        m_readError = raw.ReadRest(m_file);
    if (m_readError != 0) {
        Fail(QStringLiteral("Не удалось прочитать файл теста «%1»: %2")
                 .arg(FilePathToText(m_path), SystemErrorText(m_readError)));
        return false;
    }

    // The scan keeps only the first lines; the others are added as a bare number below, so the
    // total stays right.
    for (qint64 line : raw.loneCr.first)
        m_report.Warn(Warning::LoneCr, [&] { return LineWord(line); });
    if (raw.loneCr.count > static_cast<qint64>(raw.loneCr.first.size()))
        m_report.CountMore(Warning::LoneCr, raw.loneCr.count - static_cast<qint64>(raw.loneCr.first.size()));
    m_ctrlZLine = raw.ctrlZ >= 0 ? raw.ctrlZLine : 0;
    // Trailing filler alone gives no CtrlZ warning, yet m_ctrlZLine is set above in either case,
    // since even then the Ctrl-Z may be what cut off the last question.
    if (raw.ctrlZ >= 0 && !raw.onlyFiller) {
        m_report.Warn(Warning::CtrlZ, [&] {
            return QStringLiteral("%1, байт %2 файла: после него не читается ещё %3 байт")
                .arg(LineWord(raw.ctrlZLine))
                .arg(raw.ctrlZ + 1)
                .arg(raw.afterCtrlZ);
        });
    }
    using Encoding = RawScan::Encoding;
    // Asked only after the whole file has been fed, as a later byte can still prove that the text
    // is not UTF-8.
    const Encoding encoding = raw.Guess();
    switch (encoding) {
    case Encoding::Windows1251:
        break;
    case Encoding::Utf16:
        m_report.Warn(Warning::Utf16);
        break;
    case Encoding::Utf16LittleEndian:
    case Encoding::Utf16BigEndian: {
        const bool little = encoding == Encoding::Utf16LittleEndian;
        // Without a mark the order can't be read from the file by a converter, so the place names
        // the encoding to give it.
        m_report.Warn(Warning::Utf16, [little] { return EncodingAdvice::Utf16Order(little); });
        break;
    }
    case Encoding::Utf8:
        m_report.Warn(Warning::Utf8);
        break;
    case Encoding::Utf8WithMark:
        m_report.Warn(Warning::Utf8, [] { return QStringLiteral("с меткой порядка байтов в начале"); });
        break;
    case Encoding::MarkOnly:
        m_report.Warn(Warning::ByteOrderMark);
        break;
    }
    return true;
}
