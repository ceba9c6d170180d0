#include "viewer/core/AttemptsModel.h"

#include "viewer/core/AttemptColumns.h"
#include "viewer/core/AttemptsQuery.h"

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

AttemptsQuery::Journal AttemptsModel::QueryJournal() const
{
    return {m_extras, m_spellings ? &*m_spellings : nullptr};
}

bool AttemptsModel::LoadSpellings()
{
    const std::optional<qint64> attempts = AttemptsQuery::Count(m_db, {});
    if (m_spellings && attempts && attempts == m_spellingsOf)
        return true;
    m_spellings = JournalNames::Load(m_db, &m_error);
    m_spellingsOf = m_spellings ? attempts : std::nullopt;
    return m_spellings.has_value();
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
    m_query = QSqlQuery();
    m_extras = JournalExtras::Of(m_db);
    if (LoadSpellings()) {
        const JournalFilter filter = m_spellings->Resolve(m_filter);
        m_total = AttemptsQuery::Count(m_db, filter);
        m_query = AttemptsQuery::Run(
            m_db, QueryJournal(), filter, m_sortColumn, m_order, AttemptsQuery::Numbering::ByPage);
    }
    if (!m_error.isEmpty()) {
        m_total.reset();
    } else if (m_query.isActive()) {
        m_more = true;
        m_rows = ReadPage();
    } else {
        m_error = AttemptsQuery::Failure(m_query);
        m_query = QSqlQuery();
        m_total.reset();
    }
    endResetModel();
    m_changing = false;
    return m_error.isEmpty();
}

std::vector<AttemptRow> AttemptsModel::ReadPage()
{
    std::vector<AttemptRow> page;
    while (static_cast<int>(page.size()) < PageSize) {
        if (!m_query.next()) {
            if (m_query.lastError().isValid())
                m_error = AttemptsQuery::Failure(m_query);
            m_more = false;
            m_query = QSqlQuery(); // no statement stays open on a journal that the program writes
            break;
        }
        page.push_back(AttemptsQuery::Read(m_query));
        page.back().testName = m_testNames.Of(page.back().testSha256);
    }
    // Sorted by the attempt column the query numbered the rows itself.
    if (m_sortColumn != AttemptColumns::Attempt
        && !AttemptsQuery::NumberRetakes(m_db, QueryJournal(), page, &m_error)) {
        m_more = false;
        m_query = QSqlQuery();
    }
    return page;
}

void AttemptsModel::Clear()
{
    m_changing = true;
    beginResetModel();
    m_rows.clear();
    m_more = false;
    m_query = QSqlQuery();
    m_total.reset();
    m_error.clear();
    m_db = QSqlDatabase();
    m_spellings.reset();
    m_spellingsOf.reset();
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
            break;
        }
        case AttemptColumns::Time:
            if (!row.startedAt.isValid())
                return QStringLiteral("Время в журнале не распознано");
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
    std::vector<AttemptRow> page = ReadPage();
    if (page.empty())
        return;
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
