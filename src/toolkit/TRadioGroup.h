#pragma once

#include "Property.h"
#include "TComponent.h"
#include "TStrings.h"

#include <QGroupBox>
#include <QKeySequence>
#include <QStyleOptionGroupBox>
#include <memory>
#include <vector>

class QButtonGroup;
class QRadioButton;

// A framed group of radio buttons in one column under a one-line caption. The caption treats a single
// "&" as a mnemonic (hidden, next character underlined) and "&&" as one "&". In the group's window the digit
// keys 1 to 9 pick the option of that number as a click on it would.
//
// A new question costs only the pixels that change: the group draws its caption itself, where the style
// puts a group box's title, and repaints just the caption's area when it changes; option buttons are kept
// and reused with their new texts, and only the surplus is hidden, once per batch of changes (every hide or
// show of a button is a round trip to the X server). For screen readers it stays a group box named by its
// caption, holding radio buttons named by their texts.
//
// A button kept hidden for reuse is out of reach: disabled and no focus stop, so that assistive technology,
// which still lists it, finds it invisible, without focus and without an action; and a button out of use
// that gets checked anyway (one still shown until the arrangement hides it) leaves the choice as it was.
//
// Keyboard: an option is a tab stop only while it is selected, as in a radio group of the platform's own;
// with none selected, Tab passes the group by.
//
// The group shows at most MaxItems options plus one: each costs a widget, and a test file can hold millions
// of option lines in one block. Past the limit, options added with Items->Add are dropped; an option added
// with AddKept is not: the last one stands after the first MaxItems, so that the one option that must stay
// choosable always does.
class TRadioGroup : public QGroupBox, public TControl {
public:
    // More than a screen has pixel rows for, so no option that could be told apart on screen is lost.
    static constexpr int MaxItems = 4096;

    explicit TRadioGroup(QWidget *parent = nullptr);
    ~TRadioGroup() override;

    QWidget *Widget() override { return this; }
    bool ApplyProperty(const QString &name, const QJsonValue &value) override;

    AnsiString GetCaption() const;
    void SetCaption(const AnsiString &text);
    int GetItemIndex() const;
    void SetItemIndex(const int &index);

    TProperty<TRadioGroup, AnsiString, &TRadioGroup::GetCaption, &TRadioGroup::SetCaption> Caption {this};
    TStrings *Items; // the options, in the order they are shown
    // The selected option, 0-based; -1 when none is selected. It is the option's place in Items, except for
    // an option kept past the limit, which reports its own number: how many options were added before it.
    TProperty<TRadioGroup, int, &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex> ItemIndex {this};

    // Adds an option as Items->Add does, but one that the limit never drops: past MaxItems options it is
    // shown after them, in place of an option kept there before.
    void AddKept(const AnsiString &text);

    // The button that shows Items entry `index`, for accessibility and tests.
    QRadioButton *Button(int index) const;
    // The caption as drawn, in Qt's text ("&" still marks the mnemonic). QGroupBox::title() stays empty.
    QString ShownCaption() const { return m_shownCaption; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class ItemList;
    class Option;

    void ScheduleArrange();
    void ChooseByKey(int index);
    void ArrangeButtons();
    void UpdateTabStops();
    int NumberAt(int place) const;
    void ButtonChecked(int place);
    QStyleOptionGroupBox CaptionOption() const;
    QRect CaptionRect() const;

    AnsiString m_caption;
    QString m_shownCaption;
    int m_mnemonicId = 0; // the caption's shortcut, 0 when it has no mnemonic
    QKeySequence m_mnemonic;
    std::unique_ptr<ItemList> m_items;
    QButtonGroup *m_group;
    // Buttons are kept and reused across questions; only the first m_count are in use, and the first
    // m_shown are visible (the same once the pending arrangement has run).
    std::vector<QRadioButton *> m_buttons;
    int m_count = 0;
    int m_shown = 0;
    int m_added = 0; // options added since the last Clear, dropped ones included
    int m_keptNumber = -1; // the number of the option kept past the limit, -1 when there is none
    int m_chosen = -1; // the place of the option last selected, -1 when none is
    bool m_arrangePending = false;
};
