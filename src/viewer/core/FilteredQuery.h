#pragma once

#include "viewer/core/JournalFilter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

// A figure's query over the attempts the filter picks, voided ones left out: `select` names what is read
// FROM attempts a (and any join), `rest` adds conditions after the filter's and the grouping, with the values
// of its placeholders in `restValues`. The query is
// executed and forward-only; std::nullopt with the reason in *error when the names cannot be resolved or the
// journal refuses the query.
std::optional<QSqlQuery> RunFilteredQuery(const QSqlDatabase &db, const JournalFilter &filter,
    const QString &select, const QString &rest, QString *error, const QVariantList &restValues = {});
