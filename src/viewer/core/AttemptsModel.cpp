#include "viewer/core/AttemptsModel.h"

#include "journal/RunningAttempts.h"
#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/RetakeNumbers.h"

#include <QHash>
#include <QSqlError>
#include <iterator>

AttemptsModel::AttemptsModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_sortColumn(AttemptColumns::Time)
{ }

void AttemptsModel::SetDatabase(const QSqlDatabase &db)
{
    m_db = db;
    m_spellings.reset();
    m_spellingsOf.reset();
}

void AttemptsModel::SetTestNames(const TestNames &names)
{
    m_testNames = names;
}

AttemptsQuery::Context AttemptsModel::QueryContext() const
{
    return {m_extras, m_spellings ? &*m_spellings : nullptr, &m_running, &m_versions};
}

bool AttemptsModel::LoadSpellings(std::optional<qint64> attempts)
{
    if (m_spellings && attempts && attempts == m_spellingsOf)
        return true;
    // During a lesson only the new attempts' names are read; the names read before stay on a failure.
    if (m_spellings) {
        if (!m_spellings->Update(m_db, &m_error))
            return false;
    } else {
        m_spellings = JournalNames::Load(m_db, &m_error);
    }
    m_spellingsOf = m_spellings ? attempts : std::nullopt;
    return m_spellings.has_value();
}

std::optional<qint64> AttemptsModel::CountThrough(
    const JournalFilter &resolved, std::optional<qint64> attempts) const
{
    // Without a condition the filter passes every attempt, which were just counted.
    if (attempts && resolved.Where(m_db.driverName()).sql.isEmpty())
        return attempts;
    return AttemptsQuery::Count(m_db, resolved, m_extras.counts);
}

bool AttemptsModel::SetFilter(const JournalFilter &filter)
{
    m_filter = filter;
    return Refresh();
}

bool AttemptsModel::Refresh()
{
    if (!m_db.isOpen()) {
        Clear();
        m_error = QStringLiteral("Журнал не открыт.");
        return false;
    }
    m_changing = true;
    beginResetModel();
    m_rows.clear();
    m_more = false;
    m_error.clear();
    m_retakes.clear();
    m_versions = AttemptsQuery::VersionsOf(m_filter);
    m_extras = JournalExtras::Of(m_db);
    m_running = RunningAttempts::Of(m_db, QDateTime::currentDateTimeUtc());
    m_rulingsOf = AttemptsQuery::LastRuling(m_db, m_extras);
    const std::optional<qint64> attempts = AttemptsQuery::Count(m_db, {}, m_extras.counts);
    if (LoadSpellings(attempts)) {
        m_resolved = m_spellings->Resolve(m_filter);
        m_total = CountThrough(m_resolved, attempts);
        if (auto page = ReadRows(0, PageSize))
            m_rows = std::move(*page);
        else
            m_total.reset();
    } else {
        m_total.reset();
    }
    endResetModel();
    m_changing = false;
    return m_error.isEmpty();
}

std::optional<std::vector<AttemptRow>> AttemptsModel::ReadRows(qint64 offset, qint64 count)
{
    // One row more than asked tells whether more follow. The query is read to its end at once: no statement
    // stays open on a journal that the program writes, and on PostgreSQL a statement left open would lose its
    // rows to the next query on the connection.
    QSqlQuery query = AttemptsQuery::Run(m_db, QueryContext(), m_resolved, m_sortColumn, m_order,
        AttemptsQuery::Numbering::ByPage, offset, count + 1);
    std::vector<AttemptRow> rows;
    while (query.isActive() && query.next()) {
        rows.push_back(AttemptsQuery::Read(query, QueryContext()));
        rows.back().testName = m_testNames.Of(rows.back().testSha256);
    }
    if (!query.isActive() || query.lastError().isValid()) {
        m_error = AttemptsQuery::Failure(query);
        m_more = false;
        return std::nullopt;
    }
    query.finish();
    m_more = static_cast<qint64>(rows.size()) > count;
    if (m_more)
        rows.pop_back();
    // Sorted by the attempt column the query numbered the rows itself.
    if (m_sortColumn != AttemptColumns::Attempt
        && !RetakeNumbers::NumberPage(m_db, QueryContext(), rows, &m_error, m_retakes)) {
        m_more = false;
        return std::nullopt;
    }
    return rows;
}

bool AttemptsModel::Reload()
{
    if (!m_db.isOpen() || m_changing)
        return false;
    const std::optional<qint64> ruling = AttemptsQuery::LastRuling(m_db, m_extras);
    if (!ruling)
        return false;
    // Where the journal numbers its attempts, the new ones' names and the count come in one read.
    std::optional<qint64> attempts;
    bool unchanged = false;
    if (m_spellings && m_spellingsOf && m_spellings->Incremental()) {
        const std::optional<qint64> before = m_spellingsOf;
        QString error;
        if (!m_spellings->Update(m_db, &error))
            return false;
        attempts = m_spellings->Attempts();
        m_spellingsOf = attempts;
        unchanged = m_total && attempts == before && ruling == m_rulingsOf;
        // Only the groups the new attempts joined are read again.
        if (const auto &brought = m_spellings->Brought())
            RetakeNumbers::Forget(m_retakes, *brought, &*m_spellings);
        else
            m_retakes.clear();
    } else {
        m_retakes.clear();
        attempts = AttemptsQuery::Count(m_db, {}, m_extras.counts);
        if (!attempts)
            return false;
        unchanged = m_total && m_spellings && attempts == m_spellingsOf && ruling == m_rulingsOf;
    }
    // Attempts and rulings are only ever added: the same count of attempts and the same last ruling are the
    // same rows, and the poll costs the server one count (with the new names) and one look at the rulings'
    // key. A void or a
    // restoring changes no count, so the rulings are compared as well.
    // An attempt that ends, or whose program went, changes no count either.
    std::set<QString> running = RunningAttempts::Of(m_db, QDateTime::currentDateTimeUtc());
    if (unchanged && running == m_running)
        return true;
    m_running = std::move(running);
    if (ruling != m_rulingsOf)
        m_retakes.clear(); // a void or a restoring renumbers its group
    const bool more = m_more;
    const QString error = m_error;
    const auto keep = [&] {
        m_more = more; // what is shown stays as it was
        m_error = error;
        return false;
    };
    if (!LoadSpellings(attempts))
        return keep();
    JournalFilter resolved = m_spellings->Resolve(m_filter);
    const std::optional<qint64> total = CountThrough(resolved, attempts);
    if (!total)
        return keep();
    // The rows shown stay read however many attempts arrived before them in the order.
    const qint64 grown = m_total ? std::max<qint64>(0, *total - *m_total) : 0;
    std::swap(m_resolved, resolved);
    std::optional<std::vector<AttemptRow>> rows
        = ReadRows(0, std::max<qint64>(PageSize, static_cast<qint64>(m_rows.size()) + grown));
    if (!rows) {
        std::swap(m_resolved, resolved);
        return keep();
    }
    m_total = total;
    m_rulingsOf = ruling;
    Replace(std::move(*rows));
    return true;
}

void AttemptsModel::Replace(std::vector<AttemptRow> rows)
{
    if (rows == m_rows)
        return;
    m_changing = true;
    // First the count, at the end; then every row to its new place, so that the views keep the selection
    // and the current row on the same attempts.
    const int before = rowCount();
    const int after = static_cast<int>(rows.size());
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_rows.insert(m_rows.end(), rows.begin() + before, rows.end());
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_rows.resize(static_cast<std::size_t>(after));
        endRemoveRows();
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QHash<QString, int> places;
    for (int row = after - 1; row >= 0; --row)
        places.insert(rows[static_cast<std::size_t>(row)].id, row);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex &index : from) {
        const auto place = places.constFind(Row(index.row()).id);
        to << (place == places.cend() ? QModelIndex() : createIndex(*place, index.column()));
    }
    m_rows = std::move(rows);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    m_changing = false;
}

void AttemptsModel::Clear()
{
    m_changing = true;
    beginResetModel();
    m_rows.clear();
    m_more = false;
    m_total.reset();
    m_error.clear();
    m_db = QSqlDatabase();
    m_spellings.reset();
    m_spellingsOf.reset();
    m_rulingsOf.reset();
    m_retakes.clear();
    endResetModel();
    m_changing = false;
}

int AttemptsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AttemptsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : AttemptColumns::Count;
}

QVariant AttemptsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AttemptRow &row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return AttemptColumns::Text(row, index.column());
    case Qt::ToolTipRole:
        switch (index.column()) {
        case AttemptColumns::Attempt:
            if (row.IsRetake())
                return QStringLiteral("Попытка %1 из %2 этого ученика по этому тесту")
                    .arg(row.attemptNumber)
                    .arg(row.attemptTotal);
            break;
        case AttemptColumns::Correct:
            if (!row.finished)
                return QStringLiteral("Верно из данных ответов: попытка прервана, оценки нет");
            break;
        case AttemptColumns::Result: {
            const QString ruling = AttemptColumns::RulingText(row);
            // A tooltip that looks like HTML is shown as HTML: the ruling's reason and teacher are the
            // journal's texts, so they go out escaped, the line breaks kept.
            const auto plain = [](const QString &text) {
                return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
            };
            if (row.voided)
                return plain(ruling + QStringLiteral("\nПопытка: ") + AttemptColumns::OutcomeText(row));
            if (!ruling.isEmpty())
                return plain(ruling);
            if (row.claimsDiffer || row.verdictDiffers)
                return AttemptColumns::EvidenceText(row);
            break;
        }
        case AttemptColumns::Time:
            if (!row.startedAt.isValid())
                return QStringLiteral("Время в журнале не распознано");
            if (!row.receivedAtText.isEmpty())
                return QStringLiteral("Начата %1 по часам компьютера.\n")
                           .arg(AttemptColumns::LocalTime(row.startedAt))
                    + AttemptColumns::EvidenceText(row);
            break;
        case AttemptColumns::Host:
        case AttemptColumns::Test:
            if (!row.receivedAtText.isEmpty())
                return AttemptColumns::EvidenceText(row);
            break;
        }
        return {};
    case Qt::TextAlignmentRole:
        switch (index.column()) {
        case AttemptColumns::Correct:
        case AttemptColumns::Percent:
        case AttemptColumns::Mark:
        case AttemptColumns::Attempt:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return {};
    case RetakeRole:
        return row.IsRetake();
    case TestRole:
        return row.testSha256;
    case VoidRole:
        return row.voided;
    }
    return {};
}

QVariant AttemptsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return AttemptColumns::Header(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool AttemptsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more && !m_changing;
}

void AttemptsModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    std::optional<std::vector<AttemptRow>> read = ReadRows(static_cast<qint64>(m_rows.size()), PageSize);
    if (!read || read->empty())
        return;
    std::vector<AttemptRow> &page = *read;
    const int first = rowCount();
    m_changing = true;
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    endInsertRows();
    m_changing = false;
}

void AttemptsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= AttemptColumns::Count)
        return;
    m_sortColumn = column;
    m_order = order;
    if (m_db.isOpen()) // a view sorts its model once as soon as it gets it, before any journal is open
        Refresh();
}
