/*
 * Builds the class list window and keeps its boxes in step with the journal's database. The
 * constructor wires the buttons to Import, Save, MatchChosen and UndoChosen, which return false
 * with an error text that Say then shows in red. Save, MatchChosen and UndoChosen write through
 * ClassRoster and then call Reload, which fills the figures and the matching boxes anew; Import
 * changes only the names box and the status. The unmatched and matched boxes list their records in
 * the order of m_figuresNow->unmatched and m_matches, so a box's current index picks the record to
 * write.
 */
#include "viewer/window/RosterDialog.h"

#include "viewer/core/ClassRoster.h"
#include "viewer/core/NameKey.h"
#include "viewer/core/ShownText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *PlainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText); // names as typed are no markup
    return label;
}

} // namespace

// The school year is worked out once from the filter and stays fixed while the dialog is open; the
// class can be edited, so the other methods read it from m_class and not from the filter.
RosterDialog::RosterDialog(const QSqlDatabase &db, const JournalFilter &filter, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_filter(filter)
    , m_year(RosterFigures::SchoolYearOf(filter))
{
    setWindowTitle(QStringLiteral("Список класса"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_class = new QLineEdit(filter.className.value_or(QString()), this);
    m_class->setMaxLength(ClassRoster::LongestClass);
    form->addRow(QStringLiteral("&Класс:"), m_class);
    // editingFinished also comes when the box merely loses focus. Comparing keys keeps that from
    // reloading the same class, which would replace names pasted but not yet saved with the stored
    // list.
    connect(m_class, &QLineEdit::editingFinished, this, [this] {
        if (NameKey::OfClass(m_class->text()) != m_loadedClass)
            Reload();
    });
    form->addRow(QStringLiteral("Учебный год:"), new QLabel(ClassRoster::SchoolYearText(m_year), this));
    layout->addLayout(form);

    layout->addWidget(
        new QLabel(QStringLiteral("Ученики, по одному в строке (можно вставить столбец из таблицы):"), this));
    m_names = new QPlainTextEdit(this);
    m_names->setAccessibleName(QStringLiteral("Ученики по списку"));
    layout->addWidget(m_names, 2);
    auto *buttons = new QHBoxLayout;
    auto *import = new QPushButton(QStringLiteral("&Импорт из файла…"), this);
    auto *save = new QPushButton(QStringLiteral("&Сохранить список"), this);
    buttons->addWidget(import);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(import, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Список класса"), QString(),
            QStringLiteral("Списки (*.csv *.txt);;Все файлы (*)"));
        // A cancelled file dialog gives an empty path, which is no error: nothing is imported and
        // the status stays as it was.
        if (QString error; !path.isEmpty() && !Import(path, &error))
            Say(false, error);
    });
    connect(save, &QPushButton::clicked, this, [this] {
        if (QString error; !Save(&error))
            Say(false, error);
    });

    m_figures = PlainLabel(this);
    m_figures->setAccessibleName(QStringLiteral("Кто писал по списку"));
    layout->addWidget(m_figures);
    QLabel *rule = PlainLabel(this);
    rule->setText(RosterFigures::Rule());
    layout->addWidget(rule);

    auto *matching = new QHBoxLayout;
    m_unmatched = new QComboBox(this);
    m_unmatched->setAccessibleName(QStringLiteral("Имя из попыток"));
    m_listed = new QComboBox(this);
    m_listed->setAccessibleName(QStringLiteral("Ученик по списку"));
    m_match = new QPushButton(QStringLiteral("Со&поставить"), this);
    matching->addWidget(new QLabel(QStringLiteral("Нет в списке:"), this));
    matching->addWidget(m_unmatched, 1);
    matching->addWidget(new QLabel(QStringLiteral("это"), this));
    matching->addWidget(m_listed, 1);
    matching->addWidget(m_match);
    layout->addLayout(matching);
    auto *undoing = new QHBoxLayout;
    m_matched = new QComboBox(this);
    m_matched->setAccessibleName(QStringLiteral("Сопоставлено вручную"));
    m_undo = new QPushButton(QStringLiteral("&Отменить сопоставление"), this);
    undoing->addWidget(new QLabel(QStringLiteral("Сопоставлено вручную:"), this));
    undoing->addWidget(m_matched, 1);
    undoing->addWidget(m_undo);
    layout->addLayout(undoing);
    connect(m_undo, &QPushButton::clicked, this, [this] {
        if (QString error; !UndoChosen(&error))
            Say(false, error);
    });
    connect(m_match, &QPushButton::clicked, this, [this] {
        if (QString error; !MatchChosen(&error))
            Say(false, error);
    });

    m_status = PlainLabel(this);
    layout->addWidget(m_status);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    close->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
    // Close has the reject role, so the button box reports it as rejected. Save and the matches
    // are already in the journal by then, and closing neither stores nor undoes anything.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);
    resize(640, 600);
    // Must come after the widgets are made: it fills the combo boxes and switches m_match and
    // m_undo, which have no value before that.
    Reload();
}

// The empty style sheet for a success also clears the red that an earlier failure left on the
// label.
void RosterDialog::Say(bool done, const QString &text)
{
    m_status->setText(text);
    m_status->setStyleSheet(done ? QString() : QStringLiteral("color: #a00000"));
}

// Empties the figures, the boxes and their records first, so that each early return (list
// unreadable, list empty, attempts not counted) leaves nothing of the previous class to choose,
// with both matching buttons disabled. The names box is not emptied, and the status is left to the
// caller.
void RosterDialog::Reload()
{
    m_figuresNow.reset();
    m_unmatched->clear();
    m_listed->clear();
    m_matched->clear();
    m_matches.clear();
    m_undo->setEnabled(false);
    QString error;
    const auto roster = ClassRoster::Load(m_db, m_class->text(), m_year, &error);
    if (!roster) {
        m_figures->setText(error);
        m_match->setEnabled(false);
        return;
    }
    // Set only after a successful read, so that a class whose list could not be read does not pass
    // for loaded.
    m_loadedClass = NameKey::OfClass(m_class->text());
    // A class without a list keeps what was pasted for it.
    if (!roster->students.isEmpty())
        m_names->setPlainText(roster->students.join(QLatin1Char('\n')));
    if (roster->students.isEmpty()) {
        m_figures->setText(QStringLiteral("Списка этого класса на %1 учебный год в журнале нет.")
                               .arg(ClassRoster::SchoolYearText(m_year)));
        m_match->setEnabled(false);
        return;
    }
    // The attempts are counted for the class typed in the box, with the filter's other conditions
    // kept; the copy leaves m_filter as the caller gave it.
    JournalFilter filter = m_filter;
    filter.className = m_class->text();
    m_figuresNow = RosterFigures::Load(m_db, filter, *roster, &error);
    if (!m_figuresNow) {
        m_figures->setText(error);
        m_match->setEnabled(false);
        return;
    }
    m_figures->setText(m_figuresNow->Lines().join(QLatin1Char('\n')));
    // The item text is for reading only. MatchChosen goes back to the vector by index, so the
    // items must be added in its order, with none skipped or sorted.
    for (const RosterFigures::Spelling &spelling : m_figuresNow->unmatched)
        m_unmatched->addItem(
            QStringLiteral("«%1», класс «%2»")
                .arg(ShownText::OneLine(spelling.first), ShownText::OneLine(spelling.second)));
    // These names go in unchanged, because MatchChosen stores the current text itself as the
    // listed name.
    m_listed->addItems(roster->students);
    // The list is not empty at this point, so a typed name left over is all that matching still
    // needs.
    m_match->setEnabled(!m_figuresNow->unmatched.empty());
    // Copied into the member because roster ends with this call, while UndoChosen needs the
    // records later.
    m_matches = roster->matches;
    for (const ClassRoster::HandMatch &match : m_matches)
        m_matched->addItem(QStringLiteral("«%1», класс «%2» — %3")
                               .arg(ShownText::OneLine(match.typedStudent),
                                   ShownText::OneLine(match.typedClass), match.listed));
    m_undo->setEnabled(!m_matches.empty());
}

// Replaces the names box only when the file was read; on failure the names already there stay.
// Nothing reaches the journal until Save.
bool RosterDialog::Import(const QString &path, QString *error)
{
    const std::optional<QStringList> names = ClassRoster::ReadFile(path, error);
    if (!names)
        return false;
    m_names->setPlainText(names->join(QLatin1Char('\n')));
    Say(true,
        QStringLiteral("Из файла прочитано имён: %1. Проверьте их и нажмите «Сохранить список».")
            .arg(names->size()));
    return true;
}

// Stores what the boxes hold now, typed, pasted or imported alike. On failure it returns before
// Reload, so the text in the names box is kept for another try.
bool RosterDialog::Save(QString *error)
{
    ClassRoster roster;
    roster.className = m_class->text();
    roster.schoolYear = m_year;
    roster.students = ClassRoster::ReadNames(m_names->toPlainText());
    if (!ClassRoster::Save(m_db, roster, error))
        return false;
    Reload();
    // The count is of the names ReadNames found in the box, which need not equal its number of
    // lines.
    Say(true, QStringLiteral("Список сохранён в журнале, учеников: %1.").arg(roster.students.size()));
    return true;
}

bool RosterDialog::UndoChosen(QString *error)
{
    const int chosen = m_matched->currentIndex();
    // An empty combo box has the index -1. The check stands here as well as in the button's
    // enabled state, since the method is public and can be called without the button.
    if (chosen < 0 || chosen >= static_cast<int>(m_matches.size())) {
        *error = QStringLiteral("Выберите сопоставление, которое нужно отменить.");
        return false;
    }
    // A copy, not a reference: Reload clears m_matches, and the message below still needs the
    // names.
    const ClassRoster::HandMatch match = m_matches[static_cast<std::size_t>(chosen)];
    // Undoing goes through the same SaveMatch as matching, for the same typed name and class but
    // with no listed name.
    if (!ClassRoster::SaveMatch(
            m_db, m_class->text(), m_year, {match.typedStudent, match.typedClass, {}}, error))
        return false;
    Reload();
    Say(true,
        QStringLiteral("Сопоставление «%1» с «%2» отменено.")
            .arg(ShownText::OneLine(match.typedStudent), match.listed));
    return true;
}

bool RosterDialog::MatchChosen(QString *error)
{
    const int typed = m_unmatched->currentIndex();
    // m_figuresNow is tested first because the size is read through it; it is empty after a Reload
    // that returned early.
    if (!m_figuresNow || typed < 0 || typed >= static_cast<int>(m_figuresNow->unmatched.size())
        || m_listed->currentIndex() < 0) {
        *error = QStringLiteral("Выберите имя из попыток и ученика по списку.");
        return false;
    }
    // Both choices are copied out before saving: Reload resets m_figuresNow and clears m_listed,
    // and the message names them afterwards.
    const RosterFigures::Spelling spelling = m_figuresNow->unmatched[static_cast<std::size_t>(typed)];
    const QString listed = m_listed->currentText();
    if (!ClassRoster::SaveMatch(
            m_db, m_class->text(), m_year, {spelling.first, spelling.second, listed}, error))
        return false;
    Reload();
    Say(true, QStringLiteral("«%1» сопоставлен с «%2».").arg(ShownText::OneLine(spelling.first), listed));
    return true;
}
