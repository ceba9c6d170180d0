#include "TLabel.h"

#include "base/Mnemonic.h"
#include "base/Win1251.h"

#include <QEvent>
#include <QFontMetrics>
#include <QJsonValue>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setAutoFillBackground(true);
    ShowCaption();
}

bool TLabel::ApplyProperty(const QString &name, const QJsonValue &value)
{
    bool known = true;
    if (name == QLatin1String("Caption"))
        SetCaption(Win1251::FromDisplay(value.toString()));
    else if (name == QLatin1String("AutoSize"))
        SetAutoSize(value.toBool());
    else if (name == QLatin1String("ShowAccelChar"))
        SetShowAccelChar(value.toBool());
    else
        known = TControl::ApplyProperty(name, value);
    // A stored width or height does not win over a size that follows the text, whatever the order.
    AdjustBounds();
    return known;
}

AnsiString TLabel::GetCaption() const
{
    return m_caption;
}

void TLabel::SetCaption(const AnsiString &text)
{
    if (!Assign(m_caption, text))
        return;
    ShowCaption();
}

bool TLabel::GetAutoSize() const
{
    return m_autoSize;
}

void TLabel::SetAutoSize(const bool &autoSize)
{
    if (!Assign(m_autoSize, autoSize))
        return;
    AdjustBounds();
}

bool TLabel::GetShowAccelChar() const
{
    return m_showAccelChar;
}

void TLabel::SetShowAccelChar(const bool &show)
{
    if (!Assign(m_showAccelChar, show))
        return;
    ShowCaption();
}

// QLabel shows "&" literally unless it has a buddy, so the mnemonic is drawn here as rich text. Plain text
// otherwise, so that a caption that looks like markup is shown as it stands.
void TLabel::ShowCaption()
{
    const QString text = Win1251::ToDisplay(m_caption);
    if (m_showAccelChar && text.contains(QLatin1Char('&'))) {
        const Mnemonic::Caption caption = Mnemonic::Parse(text);
        setTextFormat(Qt::RichText);
        setText(Mnemonic::ToRichText(caption));
        setAccessibleName(caption.shown);
    } else {
        setTextFormat(Qt::PlainText);
        setText(text);
        setAccessibleName(text);
    }
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!m_autoSize)
        return;
    // An empty caption is measured as one space, so the label keeps the height of a line.
    if (m_caption.IsEmpty())
        resize(QFontMetrics(font()).size(0, QStringLiteral(" ")));
    else
        resize(sizeHint());
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
}
