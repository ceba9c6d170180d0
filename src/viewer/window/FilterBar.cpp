/*
 * Offers the choices that narrow the journal and turns them into a JournalFilter and a title. In
 * both combo boxes item 0 means "all" and carries no data, while the items after it keep the raw
 * class name or test hash as data, apart from the text shown. FillChoices loads the items and
 * stores the connection and the joins that CountTests and Versions use later. While m_filling is
 * set the controls' signals go no further, so a change made by code is not announced control by
 * control.
 */
#include "viewer/window/FilterBar.h"

#include "viewer/core/FilterChoices.h"
#include "viewer/core/TestCatalog.h"
#include "viewer/core/TestFileInfo.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <map>

namespace {

// The first day a date box offers; showing it means "no limit".
const QDate NoDate(2000, 1, 1);

// A date edit cannot be empty, so its minimum date stands for "no limit" and is shown as a dash
// through the special value text.
QDateEdit *DateBox(QWidget *parent, const QString &name)
{
    auto *box = new QDateEdit(parent);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setMinimumDate(NoDate);
    box->setSpecialValueText(QStringLiteral("—"));
    box->setDate(NoDate);
    box->setAccessibleName(name);
    return box;
}

// The buddy is what makes the caption's & letter move the focus to the field.
QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

FilterBar::FilterBar(const TestCatalog *catalog, QWidget *parent)
    : QWidget(parent)
    , m_catalog(catalog)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_classBox = new QComboBox(this);
    m_classBox->setAccessibleName(QStringLiteral("Класс"));
    m_classBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_testBox = new QComboBox(this);
    m_testBox->setAccessibleName(QStringLiteral("Тест"));
    // Test labels can be long and change with the counts, so this box is sized for 24 characters
    // and not by its contents.
    m_testBox->setMinimumContentsLength(24);
    m_testBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_from = DateBox(this, QStringLiteral("С даты"));
    m_to = DateBox(this, QStringLiteral("По дату"));
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("часть фамилии или имени"));
    m_search->setAccessibleName(QStringLiteral("Поиск ученика"));
    m_search->setClearButtonEnabled(true);
    auto *reset = new QPushButton(QStringLiteral("Сбросить"), this);

    layout->addWidget(Caption(QStringLiteral("&Класс:"), m_classBox, this));
    layout->addWidget(m_classBox);
    layout->addWidget(Caption(QStringLiteral("&Тест:"), m_testBox, this));
    layout->addWidget(m_testBox, 1);
    layout->addWidget(Caption(QStringLiteral("&С:"), m_from, this));
    layout->addWidget(m_from);
    layout->addWidget(Caption(QStringLiteral("п&о:"), m_to, this));
    layout->addWidget(m_to);
    layout->addWidget(Caption(QStringLiteral("&Ученик:"), m_search, this));
    layout->addWidget(m_search, 1);
    layout->addWidget(reset);

    // A class chosen by the user changes the tests' counts, which are brought up to date before
    // the change is announced. During FillChoices and Reset this is skipped, as they call
    // CountTests themselves.
    connect(m_classBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            CountTests();
        Changed();
    });
    connect(m_testBox, &QComboBox::currentIndexChanged, this, &FilterBar::Changed);
    connect(m_from, &QDateEdit::dateChanged, this, &FilterBar::Changed);
    connect(m_to, &QDateEdit::dateChanged, this, &FilterBar::Changed);
    connect(m_search, &QLineEdit::textChanged, this, &FilterBar::Changed);
    connect(reset, &QPushButton::clicked, this, &FilterBar::Reset);
    // The calendars exist because DateBox turned the popup on.
    m_from->calendarWidget()->installEventFilter(this);
    m_to->calendarWidget()->installEventFilter(this);
}

// Without this, a box with no date would open its calendar at January 2000. Only the page shown
// moves to the present month; the box's date stays at NoDate, so opening the calendar sets no
// limit. The event is then passed on as usual.
bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    // The box sets its calendar to its date as it opens it; "no date" is the first day ever offered.
    if (event->type() == QEvent::Show) {
        for (const QDateEdit *box : {m_from, m_to}) {
            if (watched == box->calendarWidget() && box->date() == NoDate) {
                const QDate today = QDate::currentDate();
                box->calendarWidget()->setCurrentPage(today.year(), today.month());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilterBar::Changed()
{
    if (!m_filling)
        emit changed();
}

// Can be called again as the journal grows. The first call takes the choices left by Want, later
// ones the choices standing in the boxes, read before clear() loses them. It emits no changed(),
// even when a choice had to be dropped, so the caller reads Filter() afterwards.
void FilterBar::FillChoices(const QSqlDatabase &db)
{
    m_filling = true;
    const bool first = m_classBox->count() == 0;
    const QVariant chosenClass = first ? m_wantedClass : m_classBox->currentData();
    const QVariant chosenTest = first ? m_wantedTest : m_testBox->currentData();
    m_classBox->clear();
    m_classBox->addItem(QStringLiteral("все классы"));
    // An empty class name gets a caption of its own but keeps the empty string as data, which sets
    // it apart from item 0, "all classes".
    for (const QString &name : FilterChoices::Classes(db))
        m_classBox->addItem(name.isEmpty() ? QStringLiteral("(класс не указан)") : name, name);
    m_testBox->clear();
    m_testBox->addItem(QStringLiteral("все тесты"));
    for (const FilterChoices::Test &test : FilterChoices::Tests(db))
        m_testBox->addItem(TestLabel(test.sha256), test.sha256);
    // A choice no longer on offer gives -1 from findData, and max turns that into 0, "all".
    m_classBox->setCurrentIndex(std::max(0, m_classBox->findData(chosenClass)));
    m_testBox->setCurrentIndex(std::max(0, m_testBox->findData(chosenTest)));
    m_db = db;
    // A journal older than the joins has none; one that cannot be read says so on its list.
    m_joins = TestJoins::Load(db, nullptr).value_or(TestJoins {});
    // Needs m_db and the class chosen above, since the counts depend on both.
    CountTests();
    // With a single test in the journal its questions need no choice first.
    if (m_testBox->count() == 2 && !chosenTest.isValid())
        m_testBox->setCurrentIndex(1);
    m_filling = false;
}

// Rewrites the test items' texts with the number of attempts in the chosen class; the dates and
// the search do not affect it. A test the class never took stays in the list with 0, so the chosen
// test survives a change of class. Only texts change, so the index stays and no signal comes of
// it.
void FilterBar::CountTests()
{
    std::optional<QString> className;
    // No value means every class; an empty string is the class without a name.
    if (m_classBox->currentIndex() > 0)
        className = m_classBox->currentData().toString();
    std::map<QString, qint64> counts;
    for (const FilterChoices::Test &test : FilterChoices::Tests(m_db, className))
        counts.emplace(test.sha256, test.attempts);
    for (int item = 1; item < m_testBox->count(); ++item) {
        const QString sha256 = m_testBox->itemData(item).toString();
        const auto found = counts.find(sha256);
        m_testBox->setItemText(item,
            QStringLiteral("%1 — попыток: %2")
                .arg(TestLabel(sha256))
                .arg(found == counts.end() ? 0 : found->second));
    }
}

// Has an effect only before the first FillChoices, since later ones go by the boxes. An empty
// class name is a real choice here, and only nullopt means none, while an empty hash means no
// test.
void FilterBar::Want(const std::optional<QString> &className, const QString &testSha256)
{
    m_wantedClass = className ? QVariant(*className) : QVariant();
    m_wantedTest = testSha256.isEmpty() ? QVariant() : QVariant(testSha256);
}

void FilterBar::Reset()
{
    // Up to five controls change below, and each would start a new reading of the journal; with
    // their signals held back, one changed() at the end covers them all.
    m_filling = true;
    const bool classChanged = m_classBox->currentIndex() != 0;
    m_classBox->setCurrentIndex(0);
    m_testBox->setCurrentIndex(0);
    m_from->setDate(NoDate);
    m_to->setDate(NoDate);
    m_search->clear();
    m_filling = false;
    // The counts depend on the class alone, so they are taken again only if it was set.
    if (classChanged)
        CountTests();
    emit changed();
}

QString FilterBar::TestLabel(const QString &sha256) const
{
    return m_catalog ? m_catalog->Label(sha256) : TestFileInfo::ShortHash(sha256);
}

// A control left at "all" or at NoDate leaves its field as JournalFilter sets it by default. The
// search text goes in as typed, untrimmed.
JournalFilter FilterBar::Filter() const
{
    JournalFilter filter;
    if (m_classBox->currentIndex() > 0)
        filter.className = m_classBox->currentData().toString();
    if (m_testBox->currentIndex() > 0) {
        filter.testSha256 = m_testBox->currentData().toString();
        filter.otherVersions = Versions().Others();
    }
    if (m_from->date() != NoDate)
        filter.from = m_from->date();
    if (m_to->date() != NoDate)
        filter.to = m_to->date();
    filter.nameSearch = m_search->text();
    return filter;
}

// Worked out anew on each call from the catalog and the joins of the last FillChoices; with no
// test chosen the group is empty.
TestVersions::Group FilterBar::Versions() const
{
    if (m_testBox->currentIndex() <= 0)
        return {};
    return TestVersions::GroupOf(m_catalog, m_joins, m_testBox->currentData().toString());
}

// Built from Filter(), so the title names the same limits the list runs through. Class 7А from 1
// September 2024 gives "Журнал результатов: класс 7А, с 01.09.2024".
QString FilterBar::Title() const
{
    const JournalFilter filter = Filter();
    QStringList parts;
    if (filter.className)
        parts << QStringLiteral("класс %1").arg(m_classBox->currentText());
    if (!filter.testSha256.isEmpty())
        parts << TestLabel(filter.testSha256);
    if (filter.from.isValid())
        parts << QStringLiteral("с %1").arg(filter.from.toString(QStringLiteral("dd.MM.yyyy")));
    if (filter.to.isValid())
        parts << QStringLiteral("по %1").arg(filter.to.toString(QStringLiteral("dd.MM.yyyy")));
    if (!filter.nameSearch.trimmed().isEmpty())
        parts << QStringLiteral("ученик «%1»").arg(filter.nameSearch.trimmed());
    return QStringLiteral("Журнал результатов: ")
        + (parts.isEmpty() ? QStringLiteral("все попытки") : parts.join(QStringLiteral(", ")));
}
