#include "TRadioGroup.h"

#include "base/Mnemonic.h"
#include "base/Win1251.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QJsonValue>
#include <QPainter>
#include <QRadioButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>
#include <limits>

// An option answers to a click anywhere on its row, not only on its circle and text.
class TRadioGroup::Option : public QRadioButton {
public:
    explicit Option(TRadioGroup *group)
        : QRadioButton(group)
        , m_group(group)
    {
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

    // Qt gives the focused button of a group the tab stop; here the selected one keeps it.
    void focusInEvent(QFocusEvent *event) override
    {
        QRadioButton::focusInEvent(event);
        m_group->UpdateTabStops();
    }

private:
    TRadioGroup *m_group;
};

class TRadioGroup::ItemList : public TStrings {
public:
    explicit ItemList(TRadioGroup *group)
        : m_group(group)
    { }

    void Clear() override
    {
        m_group->SetItemIndex(-1);
        m_texts.clear();
        m_group->m_count = 0;
        m_group->m_added = 0;
        m_group->m_keptNumber = -1;
        // The buttons stay visible for the options that come next; the arrangement hides the rest.
        if (m_group->m_shown > 0)
            m_group->ScheduleArrange();
    }

    void Add(const AnsiString &text) override { Put(text, false); }

    // Past the limit only a kept option is put up, in the one place after the first MaxItems.
    void Put(const AnsiString &text, bool kept)
    {
        const int number = m_group->m_added;
        // Counted as the reader counts options, so that a kept option's number is its index there.
        if (m_group->m_added < std::numeric_limits<int>::max())
            ++m_group->m_added;
        const int place = std::min(m_group->m_count, MaxItems);
        if (place == MaxItems) {
            if (!kept)
                return;
            m_group->m_keptNumber = number;
        }
        const auto index = static_cast<std::size_t>(place);
        if (index == m_group->m_buttons.size()) {
            auto *button = new Option(m_group);
            m_group->m_group->addButton(button, place);
            m_group->m_buttons.push_back(button);
        }
        QRadioButton *button = m_group->m_buttons[index];
        if (place < m_group->m_count) {
            // A later kept option takes the place over, unselected as every new option.
            if (button->isChecked())
                m_group->SetItemIndex(-1);
            m_texts[index] = text;
        } else {
            m_texts.push_back(text);
            ++m_group->m_count;
        }
        if (!button->isEnabled()) { // back in use after it was hidden
            button->setEnabled(true);
            button->setFocusPolicy(Qt::ClickFocus);
        }
        const QString shown = Win1251::ToDisplay(text);
        button->setText(shown);
        // Named by its own text, also when that is empty: Qt would name a button without text after the
        // group's title.
        button->setAccessibleName(Mnemonic::Parse(shown).shown);
        m_group->ScheduleArrange();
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
    connect(m_group, &QButtonGroup::buttonToggled, this, [](QAbstractButton *button, bool checked) {
        if (button->isEnabled()) // a button hidden out of use takes no focus
            button->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
    connect(m_group, &QButtonGroup::idToggled, this, [this](int place, bool checked) {
        if (checked)
            ButtonChecked(place);
    });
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
    const QRect before = CaptionRect();
    m_shownCaption = Win1251::ToDisplay(text);
    update(before.united(CaptionRect()));
    setAccessibleName(Mnemonic::Parse(m_shownCaption).shown);
    // Alt and the marked character move the focus into the group, as with a group box's own title.
    const QKeySequence mnemonic = QKeySequence::mnemonic(m_shownCaption);
    if (mnemonic != m_mnemonic) {
        if (m_mnemonicId != 0)
            releaseShortcut(m_mnemonicId);
        m_mnemonic = mnemonic;
        m_mnemonicId = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
    }
}

// A group box's look with our caption as its title. No widget is handed to the style with a caption: some
// styles (Fusion among them) place the frame by asking the widget for its own title, which is empty here.
// Fusion then draws the frame's right and bottom edges one pixel further out than for a group box of its
// own; the caption itself is drawn exactly where a group box draws its title.
QStyleOptionGroupBox TRadioGroup::CaptionOption() const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.text = m_shownCaption;
    if (!m_shownCaption.isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    return option;
}

// Where the caption is drawn, with a margin for the style's antialiasing.
QRect TRadioGroup::CaptionRect() const
{
    if (m_shownCaption.isEmpty())
        return {};
    const QStyleOptionGroupBox option = CaptionOption();
    return style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, nullptr)
        .adjusted(-2, -2, 2, 2);
}

void TRadioGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QStyleOptionGroupBox option = CaptionOption();
    // Without a caption the group looks like a group box without a title, widget and all.
    style()->drawComplexControl(
        QStyle::CC_GroupBox, &option, &painter, m_shownCaption.isEmpty() ? this : nullptr);
}

int TRadioGroup::GetItemIndex() const
{
    const int place = m_group->checkedId();
    return place >= 0 && place < m_count ? NumberAt(place) : -1;
}

// The option's number: its place, but for the option kept past the limit.
int TRadioGroup::NumberAt(int place) const
{
    return place < MaxItems ? place : m_keptNumber;
}

// A button out of use (hidden, or still showing an earlier question's option until the arrangement hides it)
// may be checked from outside, through assistive technology say: the choice stays what it was.
void TRadioGroup::ButtonChecked(int place)
{
    if (place < m_count) {
        m_chosen = place;
        return;
    }
    m_group->setExclusive(false);
    m_buttons[static_cast<std::size_t>(place)]->setChecked(false);
    m_group->setExclusive(true);
    if (m_chosen >= 0 && m_chosen < m_count)
        m_buttons[static_cast<std::size_t>(m_chosen)]->setChecked(true);
}

void TRadioGroup::SetItemIndex(const int &index)
{
    const int place = index >= 0 && index < std::min(m_count, MaxItems) ? index
        : index >= 0 && index == m_keptNumber                           ? MaxItems
                                                                        : -1;
    if (place >= 0) {
        m_buttons[static_cast<std::size_t>(place)]->setChecked(true);
        return;
    }
    m_chosen = -1;
    if (QAbstractButton *checked = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its last checked button.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

void TRadioGroup::AddKept(const AnsiString &text)
{
    m_items->Put(text, true);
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
    if (event->type() == QEvent::Shortcut && m_mnemonicId != 0
        && static_cast<QShortcutEvent *>(event)->shortcutId() == m_mnemonicId) {
        QWidget *focus = m_group->checkedButton();
        if (!focus && m_count > 0)
            focus = m_buttons.front();
        if (focus)
            focus->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QGroupBox::event(event);
}

// Only the selected option is a tab stop; none while nothing is selected. Buttons hidden out of use take
// no focus at all.
void TRadioGroup::UpdateTabStops()
{
    for (QRadioButton *button : m_buttons) {
        if (button->isEnabled())
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// One column, spread evenly over the height below the caption: each option gets an equal slot and sits
// in the middle of it, so the spacing follows the group's size.
void TRadioGroup::ArrangeButtons()
{
    m_arrangePending = false;
    for (int i = m_count; i < m_shown; ++i) {
        QRadioButton *button = m_buttons[static_cast<std::size_t>(i)];
        button->hide();
        // Assistive technology still lists the button: out of reach there, it is disabled and takes no
        // focus, so it offers no action and a stale option cannot be picked through it.
        button->setEnabled(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    const int placed = m_shown;
    m_shown = m_count;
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
    // Shown only once placed, so that a new button never flashes at its old place.
    for (int i = placed; i < m_count; ++i)
        m_buttons[static_cast<std::size_t>(i)]->show();
}
