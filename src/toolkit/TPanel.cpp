/*
 * Draws a framed container whose caption and bevel come from the stored layout or from code,
 * through the same setters either way. A new caption asks for a repaint, while a new bevel changes
 * the frame and lays the aligned children out again, as a resize does.
 */
#include "TPanel.h"

#include "Align.h"
#include "StoredValue.h"
#include "base/Mnemonic.h"
#include "base/Win1251.h"

#include <QJsonValue>
#include <QPainter>

static TBevelCut BevelFromName(const QString &name)
{
    static const struct {
        const char *name;
        TBevelCut bevel;
    } names[] = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
    return EntryNamed(names, name).bevel;
}

TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(true);
    setLineWidth(1);
    // Has to match the initial bvRaised of m_bevelOuter: SetBevelOuter returns early for an equal
    // value, so a stored bvRaised never reaches the frame.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

bool TPanel::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Caption")) {
        SetCaption(Win1251::FromDisplay(value.toString()));
        return true;
    }
    if (name == QLatin1String("BevelOuter")) {
        SetBevelOuter(BevelFromName(value.toString()));
        return true;
    }
    return TControl::ApplyProperty(name, value);
}

AnsiString TPanel::GetCaption() const
{
    return m_caption;
}

void TPanel::SetCaption(const AnsiString &text)
{
    if (!Assign(m_caption, text))
        return;
    setAccessibleName(Mnemonic::Parse(Win1251::ToDisplay(text)).shown);
    update();
}

TBevelCut TPanel::GetBevelOuter() const
{
    return m_bevelOuter;
}

void TPanel::SetBevelOuter(const TBevelCut &bevel)
{
    if (!Assign(m_bevelOuter, bevel))
        return;
    switch (bevel) {
    case bvNone:
        setFrameStyle(QFrame::NoFrame);
        break;
    case bvLowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case bvRaised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
    // The client rectangle moved with the bevel.
    Realign();
}

void TPanel::Realign()
{
    // With the 1-pixel bevel a 100 by 40 panel hands over 98 by 38 starting at (1, 1); with bvNone
    // it hands over its whole area.
    AlignControls(this, contentsRect());
}

void TPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Realign();
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_caption.IsEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // TextShowMnemonic underlines the character after a single "&" instead of showing the "&"
    // itself.
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
        Win1251::ToDisplay(m_caption));
}
