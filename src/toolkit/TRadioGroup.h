#pragma once

#include "Property.h"
#include "TComponent.h"
#include "TStrings.h"

#include <QGroupBox>
#include <memory>
#include <vector>

class QButtonGroup;
class QRadioButton;

// A framed group of radio buttons in one column under a one-line caption. The caption treats a single
// "&" as a mnemonic (hidden, next character underlined) and "&&" as one "&". In the group's window the digit
// keys 1 to 9 pick the option of that number as a click on it would.
//
// The group holds at most MaxItems options: each costs a widget, and a test file can hold millions of
// option lines in one block. Options added beyond the limit are dropped (Count stays at MaxItems), so
// they can be neither shown nor chosen; the first MaxItems keep their indices.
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
    // The selected option, 0-based; -1 when none is selected.
    TProperty<TRadioGroup, int, &TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex> ItemIndex {this};

    // The button that shows option `index`, for accessibility and tests.
    QRadioButton *Button(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    class ItemList;

    void ScheduleArrange();
    void ChooseByKey(int index);
    void ArrangeButtons();

    AnsiString m_caption;
    std::unique_ptr<ItemList> m_items;
    QButtonGroup *m_group;
    // Buttons are kept and reused across questions; only the first m_count are in use.
    std::vector<QRadioButton *> m_buttons;
    int m_count = 0;
    bool m_arrangePending = false;
};
