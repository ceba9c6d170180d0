#pragma once

#include "viewer/core/ClassRoster.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/RosterFigures.h"

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// «Список класса»: the class's list for the school year of the filter, pasted or imported from a file and
// stored in the journal; who of it wrote the filter's test, by the rule shown; and a typed name the rule
// did not match, matched by hand to a name of the list (kept in the journal too).
class RosterDialog : public QDialog {
public:
    RosterDialog(const QSqlDatabase &db, const JournalFilter &filter, QWidget *parent = nullptr);

    // Puts the names of the file into the list box, to look at before it is stored.
    bool Import(const QString &path, QString *error);
    // Stores the list box's names as the class's list, and counts again.
    bool Save(QString *error);
    // Matches the typed name chosen in the unmatched box to the name chosen in the list's box.
    bool MatchChosen(QString *error);
    // Undoes the match by hand chosen in the matched box.
    bool UndoChosen(QString *error);

    QLineEdit *ClassBox() const { return m_class; }
    QPlainTextEdit *NamesBox() const { return m_names; }
    QLabel *Figures() const { return m_figures; }
    QComboBox *UnmatchedBox() const { return m_unmatched; }
    QComboBox *ListedBox() const { return m_listed; }
    QComboBox *MatchedBox() const { return m_matched; }
    QLabel *Status() const { return m_status; }

private:
    // Reads the class's list and counts the filter's attempts by it.
    void Reload();
    void Say(bool done, const QString &text);

    QSqlDatabase m_db;
    JournalFilter m_filter;
    int m_year;
    QString m_loadedClass; // the key of the class whose list was read last
    std::optional<RosterFigures> m_figuresNow;
    QLineEdit *m_class;
    QPlainTextEdit *m_names;
    QLabel *m_figures;
    QComboBox *m_unmatched;
    QComboBox *m_listed;
    QPushButton *m_match;
    std::vector<ClassRoster::HandMatch> m_matches; // the matches by hand, as the matched box lists them
    QComboBox *m_matched;
    QPushButton *m_undo;
    QLabel *m_status;
};
