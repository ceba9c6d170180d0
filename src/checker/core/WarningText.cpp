/*
 * Turns a kind of warning into two sentences for the teacher: what the program will do with such a
 * place, and how to mend the file. The text depends on the kind alone, except that the three
 * encoding kinds also take the path, because their advice names the file in a ready command from
 * EncodingAdvice, which differs by platform. Line numbers and quoted text are not here; Checker
 * words those for each place. Limits named in the sentences come from the constants OptionLimit
 * and PieceScan::PieceLimit, so they follow a change of those.
 */
#include "checker/core/WarningText.h"

#include "base/PieceScan.h"
#include "checker/core/EncodingAdvice.h"

WarningText WarningText::Of(CheckWarning kind, const std::string &path)
{
    using W = CheckWarning;
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind added without a text.
    switch (kind) {
    // Serves UTF-16 with and without a byte order mark; for the latter Checker adds the byte order
    // as the place's words. In UTF-16 a space is the bytes 20 00 or 00 20, hence the zero bytes
    // that cut lines short.
    case W::Utf16:
        return {
            QStringLiteral("Файл в кодировке UTF-16, а программа читает Windows-1251: ученик увидит вместо "
                           "текста мусор, а нулевые байты оборвут строки."),
            EncodingAdvice::Convert(EncodingAdvice::Encoding::Utf16, path)};
    // In UTF-8 a Russian letter takes two bytes, and Windows-1251 shows each of them as a
    // character of its own.
    case W::Utf8:
        return {
            QStringLiteral("Файл, похоже, в кодировке UTF-8, а программа читает Windows-1251: русские буквы "
                           "ученик увидит искажёнными."),
            EncodingAdvice::Convert(EncodingAdvice::Encoding::Utf8, path)};
    // Raised when the mark stands before text that is not UTF-8. Only the mark has to go then:
    // converting from UTF-8 would fail on or spoil the letters, which is why the advice differs
    // from the one above.
    case W::ByteOrderMark:
        return {
            QStringLiteral("Файл начинается с метки порядка байтов UTF-8 (EF BB BF): программа её не знает, "
                           "и три знака «п»ї» становятся началом первой строки."),
            EncodingAdvice::DropByteOrderMark(path)};
    case W::NoQuestion:
        return {QStringLiteral("В файле нет ни одной строки вопроса с «&»: тест кончится сразу, и программа "
                               "сообщит, что в файле теста нет ни одного вопроса."),
            QStringLiteral("Начните каждый вопрос строкой с «&», например «&Сколько будет 2 + 2?».")};
    // This kind and the next have the same result for the student but different cures; Checker
    // raises one of them for a block left open, depending on whether the file holds a Ctrl-Z.
    case W::CutOffByEnd:
        return {
            QStringLiteral("Последний вопрос не закрыт строкой «$» до конца файла: ученику он не задаётся, "
                           "а в счёт идёт как неверный ответ."),
            QStringLiteral("Закончите последний вопрос строкой «$».")};
    case W::CutOffByCtrlZ:
        return {QStringLiteral("Вопрос обрывает байт Ctrl-Z (0x1A), на котором программа считает файл "
                               "кончившимся: ученику он не задаётся, а в счёт идёт как неверный ответ."),
            QStringLiteral("Удалите байт Ctrl-Z или закройте вопрос строкой «$» перед ним.")};
    // Not raised when only blanks and further Ctrl-Z bytes follow, since no text is lost then.
    case W::CtrlZ:
        return {QStringLiteral("Байт Ctrl-Z (0x1A) кончает файл для программы: всё, что стоит после него, не "
                               "читается."),
            QStringLiteral("Удалите байт Ctrl-Z, если текст после него нужен.")};
    case W::NoCorrectOption:
        return {QStringLiteral("У вопроса нет верного варианта «#5»: ответ засчитывается, только если ученик "
                               "ничего не выбрал."),
            QStringLiteral("Отметьте верный вариант маркером «#5».")};
    // Checker raises this instead of the kind above, not along with it, when a question has no
    // options at all.
    case W::NoOptions:
        return {
            QStringLiteral("У вопроса нет вариантов ответа: выбрать нечего, и он всегда засчитывается как "
                           "верный."),
            QStringLiteral("Добавьте варианты строками «#1 текст» и отметьте верный «#5 текст».")};
    // One arg() call fills both places of %1 with the same limit.
    case W::TooManyOptions:
        return {QStringLiteral("В вопросе больше %1 вариантов: ученик увидит первые %1 и верный вариант, "
                               "остальные не показываются.")
                    .arg(OptionLimit),
            QStringLiteral("Разделите вопрос на несколько или уберите лишние варианты.")};
    // With "#5 A" and then "#5 B" in one question, only B is correct.
    case W::SeveralCorrect:
        return {
            QStringLiteral("В вопросе несколько вариантов с «#5»: верным считается только последний из них."),
            QStringLiteral(
                "Оставьте «#5» у одного варианта, у остальных поставьте другую цифру, например «#1».")};
    // An example is "#2 see #5": the marker says 2, yet the option counts as correct.
    case W::CorrectMarkInText:
        return {QStringLiteral("«#5» стоит не в маркере, а дальше в строке варианта, и всё равно делает этот "
                               "вариант верным."),
            QStringLiteral("Уберите «#5» из текста варианта или перепишите его, например «№5».")};
    case W::NoQuestionLine:
        return {QStringLiteral("Вопрос без строки с «&»: его варианты показываются под текстом предыдущего "
                               "вопроса, сам он в счёт не идёт, а верный ответ на него прибавляется к "
                               "правильным (процент может превысить 100)."),
            QStringLiteral("Добавьте строку вопроса с «&» или уберите лишнюю строку «$» перед вариантами.")};
    // Three "&" lines before one "$" add three to the count while one question is asked, so two
    // are lost whatever the student answers.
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
    // The limit is in bytes, not characters: a line of twice the limit plus ten bytes is read as
    // three pieces, and the second and third are classified as if they were lines of their own.
    case W::LongLine:
        return {QStringLiteral("Строка длиннее %1 байт читается частями по %1 байт, и каждая часть — как "
                               "отдельная строка: текст вопроса или варианта обрывается.")
                    .arg(PieceScan::PieceLimit),
            QStringLiteral("Сократите строку до %1 байт (в Windows-1251 буква — один байт).")
                .arg(PieceScan::PieceLimit)};
    case W::ZeroByte:
        return {QStringLiteral("Нулевой байт обрывает строку: текст после него (в пределах %1 байт) не "
                               "читается.")
                    .arg(PieceScan::PieceLimit),
            QStringLiteral("Удалите нулевые байты; если их много, файл сохранён не в Windows-1251.")};
    case W::LoneCr:
        return {QStringLiteral("Байт CR без LF за ним не переводит строку: программа склеивает эту строку со "
                               "следующей."),
            QStringLiteral("Сохраните файл с переводами строк CR LF (как в Windows) или LF.")};
    // The cut takes three characters whatever they are: "#1Москва" loses "#1М" and shows as
    // "осква".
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
    // Reached only with a value that has no case above; both sentences are empty then.
    return {};
}
