#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/JournalExtras.h"
#include "viewer/core/JournalFilter.h"
#include "viewer/core/JournalNames.h"
#include "viewer/core/RetakeNumbers.h"
#include "viewer/core/TestNames.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <optional>
#include <set>
#include <vector>

// The attempts list over the journal database. Rows are read a page at a time as the view scrolls to them
// (fetchMore), so a journal of any size opens with one page read; sorting and filtering run the query anew,
// and Reload reads what is shown again while the journal grows.
class AttemptsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RetakeRole = Qt::UserRole + 1, // true for every attempt of a student who took the test more than once
        TestRole, // the attempt's test_sha256
        VoidRole, // true for an attempt a teacher set aside
    };
    static constexpr int PageSize = 200;

    explicit AttemptsModel(QObject *parent = nullptr);

    // Reads from this connection from the next Refresh on.
    void SetDatabase(const QSqlDatabase &db);
    QSqlDatabase Database() const { return m_db; }
    // How the tests are named in the list, from the next page read on.
    void SetTestNames(const TestNames &names);
    const TestNames &Names() const { return m_testNames; }
    // Runs the query anew with this filter; false when the journal cannot be read (see Error).
    bool SetFilter(const JournalFilter &filter);
    const JournalFilter &Filter() const { return m_filter; }
    bool Refresh();
    // Reads the rows shown again, and the attempts that arrived among them, and tells the views only that
    // rows moved, came or changed: the selection and the current row stay on their attempts. Nothing is told
    // when nothing changed; the rows are read again only when the journal's attempts or its teachers'
    // rulings changed (both are only ever added to). False, leaving the rows as they were, when the journal
    // cannot be read now.
    bool Reload();
    // Forgets the rows and lets go of the connection, so that it can be closed.
    void Clear();
    // Why the last query failed, in Russian; empty when it did not.
    QString Error() const { return m_error; }
    // How many attempts pass the filter; none when the journal cannot be read.
    std::optional<qint64> Total() const { return m_total; }
    const AttemptRow &Row(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The order the list is sorted in, for a print of it.
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_order; }

private:
    // `count` rows from `offset` on through the filter and order; none, with Error set, on failure.
    std::optional<std::vector<AttemptRow>> ReadRows(qint64 offset, qint64 count);
    void Replace(std::vector<AttemptRow> rows);
    // The spellings for a journal of `attempts` attempts, brought up to date only when that number changed.
    bool LoadSpellings(std::optional<qint64> attempts);
    AttemptsQuery::Context QueryContext() const;
    // How many attempts pass the resolved filter, of the journal's `attempts`.
    std::optional<qint64> CountThrough(const JournalFilter &resolved, std::optional<qint64> attempts) const;

    QSqlDatabase m_db;
    JournalFilter m_filter;
    TestNames m_testNames;
    JournalExtras m_extras;
    std::set<QString> m_running; // the attempts still running at the last read
    std::map<QString, QString> m_versions; // the filter's test's versions, placed as one test
    // The journal's spellings, brought up to date only when its number of attempts changed since.
    std::optional<JournalNames> m_spellings;
    std::optional<qint64> m_spellingsOf;
    JournalFilter m_resolved; // the filter with its names and classes as the journal spells them
    std::optional<qint64> m_rulingsOf; // the last ruling's number when the rows were read
    // What the places of the rows read needed of their groups, kept between polls; a poll drops the groups
    // its new attempts joined, and a changed ruling or a new reading of the names drops them all.
    RetakeNumbers::Places m_retakes;
    int m_sortColumn;
    Qt::SortOrder m_order = Qt::DescendingOrder;
    bool m_more = false;
    // A reset or an insert is being told to the views. A page asked for meanwhile, by whoever listens, would
    // reach the listeners not yet told as rows inserted into the middle of that change, or land before the
    // page being inserted; it waits for the next ask.
    bool m_changing = false;
    std::vector<AttemptRow> m_rows;
    std::optional<qint64> m_total;
    QString m_error;
};
