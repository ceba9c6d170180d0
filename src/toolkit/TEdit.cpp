#include "TEdit.h"

#include "base/Win1251.h"

#include <QFocusEvent>
#include <QJsonValue>
#include <QValidator>
#include <algorithm>

namespace {

// QLineEdit runs its validator after every change, whatever made it, and takes over a text the validator
// changed: the one place that sees typed, pasted, programmatic and accessibility input alike.
class OneLineValidator : public QValidator {
public:
    explicit OneLineValidator(QObject *parent)
        : QValidator(parent)
    { }

    State validate(QString &input, int &position) const override
    {
        const QString oneLine = TEdit::OneLine(input);
        if (oneLine.size() != input.size())
            position = std::min(position, static_cast<int>(oneLine.size()));
        input = oneLine;
        return Acceptable;
    }
};

bool BreaksOrControls(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
        || c.category() == QChar::Separator_Paragraph;
}

} // namespace

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(MaxLength);
    setValidator(new OneLineValidator(this));
}

QString TEdit::OneLine(QString text)
{
    if (std::none_of(text.cbegin(), text.cend(), BreaksOrControls))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue; // CR LF is one line break
        result += BreaksOrControls(c) ? QLatin1Char(' ') : c;
    }
    return result;
}

bool TEdit::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Text")) {
        SetText(Win1251::FromDisplay(value.toString()));
        return true;
    }
    if (name == QLatin1String("AutoSelect")) {
        SetAutoSelect(value.toBool());
        return true;
    }
    return TControl::ApplyProperty(name, value);
}

AnsiString TEdit::GetText() const
{
    return Win1251::FromDisplay(text());
}

void TEdit::SetText(const AnsiString &text)
{
    // Compared as shown, so that "?" still replaces a character that only reads as "?".
    const QString shown = Win1251::ToDisplay(text);
    if (shown == this->text())
        return;
    setText(shown);
    // A new text is shown from its beginning, not scrolled to its end.
    setCursorPosition(0);
}

bool TEdit::GetAutoSelect() const
{
    return m_autoSelect;
}

void TEdit::SetAutoSelect(const bool &autoSelect)
{
    m_autoSelect = autoSelect;
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    if (keyboard && !m_autoSelect) {
        // QLineEdit selects everything on keyboard focus by itself; without AutoSelect it must not.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        return;
    }
    QLineEdit::focusInEvent(event);
    // A mouse click places the cursor where it lands; the focus coming back after a context menu keeps
    // the selection the user had.
    if (m_autoSelect && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason)
        selectAll();
}
