#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QFrame>

enum TBevelCut { bvNone, bvLowered, bvRaised };

// A container with an optional 1-pixel bevel and a caption centred in it. Whenever it changes size it
// re-aligns its aligned children inside its client rectangle, the area within the bevel.
class TPanel : public QFrame, public TControl {
public:
    explicit TPanel(QWidget *parent = nullptr);

    QWidget *Widget() override { return this; }
    bool ApplyProperty(const QString &name, const QJsonValue &value) override;

    AnsiString GetCaption() const;
    void SetCaption(const AnsiString &text);
    TBevelCut GetBevelOuter() const;
    void SetBevelOuter(const TBevelCut &bevel);

    TProperty<TPanel, AnsiString, &TPanel::GetCaption, &TPanel::SetCaption> Caption {this};
    TProperty<TPanel, TBevelCut, &TPanel::GetBevelOuter, &TPanel::SetBevelOuter> BevelOuter {this};

    // Lays the aligned children out again, for a caller that changed their alignment or sizes.
    void Realign();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AnsiString m_caption;
    TBevelCut m_bevelOuter = bvRaised;
};
