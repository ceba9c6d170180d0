#include "TLabel.h"

#include "base/Mnemonic.h"
#include "base/Win1251.h"

#include <QEvent>
#include <QFontMetrics>
#include <QJsonValue>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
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

// QLabel shows "&" literally unless it has a buddy, which would make the letter a shortcut and leave the
// underline to the style. So the label holds the shown text as plain text, which gives its size, and paints
// the underline itself. Plain text also shows a caption that looks like markup as it stands; rich text would
// add the font's leading below the line.
void TLabel::ShowCaption()
{
    const QString text = Win1251::ToDisplay(m_caption);
    m_painted.clear();
    if (m_showAccelChar && text.contains(QLatin1Char('&'))) {
        const Mnemonic::Caption caption = Mnemonic::Parse(text);
        if (!caption.underlined.empty())
            m_painted = Mnemonic::ToPainterText(caption);
        setText(caption.shown);
    } else {
        setText(text);
    }
    setAccessibleName(this->text());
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

// Laid out in the rectangle where QLabel lays out its plain text, with the same flags, so that the
// characters stand where they would without the underline.
void TLabel::paintEvent(QPaintEvent *event)
{
    if (m_painted.isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const bool rightToLeft = text().isRightToLeft();
    const int align
        = QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, this->alignment());
    int inset = indent();
    if (inset < 0 && frameWidth() > 0)
        inset = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (inset > 0) {
        if (align & Qt::AlignLeft)
            room.setLeft(room.left() + inset);
        if (align & Qt::AlignRight)
            room.setRight(room.right() - inset);
        if (align & Qt::AlignTop)
            room.setTop(room.top() + inset);
        if (align & Qt::AlignBottom)
            room.setBottom(room.bottom() - inset);
    }
    QStyleOption option;
    option.initFrom(this);
    const int flags
        = align | Qt::TextShowMnemonic | (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, room, flags, option.palette, isEnabled(), m_painted, foregroundRole());
}
