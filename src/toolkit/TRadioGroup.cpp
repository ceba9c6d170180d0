#include "TRadioGroup.h"

#include "base/Win1251.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QJsonValue>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {

// An option answers to a click anywhere on its row, not only on its circle and text.
class OptionButton : public QRadioButton {
public:
    explicit OptionButton(QWidget *parent)
        : QRadioButton(parent)
    { }

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

class TRadioGroup::ItemList : public TStrings {
public:
    explicit ItemList(TRadioGroup *group)
        : m_group(group)
    { }

    void Clear() override
    {
        m_group->SetItemIndex(-1);
        for (int i = 0; i < m_group->m_count; ++i)
            m_group->m_buttons[static_cast<std::size_t>(i)]->hide();
        m_texts.clear();
        m_group->m_count = 0;
    }

    void Add(const AnsiString &text) override
    {
        if (m_group->m_count >= MaxItems)
            return;
        const auto index = static_cast<std::size_t>(m_group->m_count);
        if (index == m_group->m_buttons.size()) {
            auto *button = new OptionButton(m_group);
            m_group->m_group->addButton(button, static_cast<int>(index));
            m_group->m_buttons.push_back(button);
        }
        QRadioButton *button = m_group->m_buttons[index];
        button->setText(Win1251::ToDisplay(text));
        m_texts.push_back(text);
        ++m_group->m_count;
        m_group->ScheduleArrange();
        button->show();
    }

    int Count() const override { return m_group->m_count; }
    AnsiString Strings(int index) const override { return m_texts.at(static_cast<std::size_t>(index)); }

private:
    TRadioGroup *m_group;
    std::vector<AnsiString> m_texts;
};

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_items(std::make_unique<ItemList>(this))
    , m_group(new QButtonGroup(this))
{
    Items = m_items.get();
    m_group->setExclusive(true);
    // Window-wide, so that a test can be taken with the keyboard alone while ">>>" keeps the focus.
    for (int digit = 1; digit <= 9; ++digit) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_0 + digit), this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this, digit] { ChooseByKey(digit - 1); });
    }
}

TRadioGroup::~TRadioGroup() = default;

bool TRadioGroup::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Caption")) {
        SetCaption(Win1251::FromDisplay(value.toString()));
        return true;
    }
    if (name == QLatin1String("ItemIndex")) {
        SetItemIndex(value.toInt());
        return true;
    }
    if (name == QLatin1String("Columns"))
        return value.toInt() == 1; // one column is all this group lays out
    return TControl::ApplyProperty(name, value);
}

AnsiString TRadioGroup::GetCaption() const
{
    return m_caption;
}

void TRadioGroup::SetCaption(const AnsiString &text)
{
    if (!Assign(m_caption, text))
        return;
    setTitle(Win1251::ToDisplay(text));
}

int TRadioGroup::GetItemIndex() const
{
    const int id = m_group->checkedId();
    return id < m_count ? id : -1;
}

void TRadioGroup::SetItemIndex(const int &index)
{
    if (index >= 0 && index < m_count) {
        m_buttons[static_cast<std::size_t>(index)]->setChecked(true);
        return;
    }
    if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its last checked button.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

QRadioButton *TRadioGroup::Button(int index) const
{
    return index >= 0 && index < m_count ? m_buttons[static_cast<std::size_t>(index)] : nullptr;
}

// The same as a click on the option: it is checked and its clicked signal goes out. The focus follows only
// when it is already on an option, so that Enter still presses the button that has it.
void TRadioGroup::ChooseByKey(int index)
{
    QRadioButton *button = Button(index);
    if (!button || !button->isEnabled())
        return;
    const QWidget *focus = QApplication::focusWidget();
    const bool focusOnOption = focus && focus != button && focus->parentWidget() == this
        && qobject_cast<const QRadioButton *>(focus);
    button->click();
    if (focusOnOption)
        button->setFocus(Qt::ShortcutFocusReason);
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

// Options are placed once per batch of additions, not once per added option.
void TRadioGroup::ScheduleArrange()
{
    if (m_arrangePending)
        return;
    m_arrangePending = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool TRadioGroup::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && m_arrangePending)
        ArrangeButtons();
    return QGroupBox::event(event);
}

// One column, spread evenly over the height below the caption: each option gets an equal slot and sits
// in the middle of it, so the spacing follows the group's size.
void TRadioGroup::ArrangeButtons()
{
    m_arrangePending = false;
    if (m_count == 0)
        return;
    const int captionHeight = QFontMetrics(font()).height();
    const int side = 8;
    const int top = captionHeight + 2;
    const int available = std::max(0, height() - top - 4);
    const int slot = available / m_count;
    const int buttonHeight = std::max(std::min(slot, captionHeight + 6), 1);
    const int width = std::max(0, this->width() - 2 * side);
    const int spare = available - slot * m_count;
    for (int i = 0; i < m_count; ++i) {
        const int y = top + spare / 2 + i * slot + (slot - buttonHeight) / 2;
        m_buttons[static_cast<std::size_t>(i)]->setGeometry(side, y, width, buttonHeight);
    }
}
