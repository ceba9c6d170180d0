#pragma once

#include "viewer/core/JournalFilter.h"
#include "viewer/core/TestJoins.h"
#include "viewer/core/TestVersions.h"

#include <QSqlDatabase>
#include <QVariant>
#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class TestCatalog;

// The row of controls above the pages that narrows the journal down: class, test, dates and a part of the
// student's name, and "Сбросить". Says `changed` whenever the teacher changes the filter.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    // catalog: the test files at hand, which name the tests; may be null.
    explicit FilterBar(const TestCatalog *catalog, QWidget *parent = nullptr);

    // Offers the classes and tests of this journal, keeping what was chosen where it is still offered.
    // Says nothing meanwhile: the caller runs the filter when it is ready for it.
    void FillChoices(const QSqlDatabase &db);
    // What the first filling chooses where the journal offers it: the class and test of the last time.
    void Want(const std::optional<QString> &className, const QString &testSha256);
    // The filter as the controls set it; a test chosen comes with its other versions (TestVersions::GroupOf).
    JournalFilter Filter() const;
    // The chosen test with its versions; no hashes while every test is shown.
    TestVersions::Group Versions() const;
    // The tests a teacher joined as versions, as FillChoices read them.
    const TestJoins &Joins() const { return m_joins; }
    // A title for the printout and the window's status: what the list holds.
    QString Title() const;

    QComboBox *ClassBox() const { return m_classBox; }
    QComboBox *TestBox() const { return m_testBox; }
    QLineEdit *SearchBox() const { return m_search; }
    QDateEdit *FromBox() const { return m_from; }
    QDateEdit *ToBox() const { return m_to; }

signals:
    void changed();

protected:
    // A date box without a date opens its calendar at the current month.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Reset();
    void Changed();
    QString TestLabel(const QString &sha256) const;
    // Each test's count of attempts in the test box, of the class chosen (all classes: of every class).
    void CountTests();

    const TestCatalog *m_catalog;
    QSqlDatabase m_db; // the journal the choices were filled from
    TestJoins m_joins; // of that journal
    QVariant m_wantedClass; // for the first filling: a class's text, or none for every class
    QVariant m_wantedTest;
    bool m_filling = false; // the controls are being set: no `changed` meanwhile
    QComboBox *m_classBox;
    QComboBox *m_testBox;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QLineEdit *m_search;
};
