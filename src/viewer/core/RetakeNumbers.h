#pragma once

#include "viewer/core/AttemptRow.h"
#include "viewer/core/AttemptsQuery.h"
#include "viewer/core/JournalNames.h"

#include <QSqlDatabase>
#include <QString>
#include <map>
#include <utility>
#include <vector>

// The places of retakes for rows read a page at a time: each row's place among the attempts of its student,
// class and test in the whole journal, read for the groups of the page's rows only.
namespace RetakeNumbers {

// An attempt of a group, as the places of retakes compare them.
struct GroupAttempt {
    QString startedAt;
    QString id;
    bool voided;
    bool operator<(const GroupAttempt &other) const;
};
// The attempts of each group's spelling at each test, in order.
using Groups = std::map<std::pair<JournalNames::Spelling, QString>, std::vector<GroupAttempt>>;

// AttemptsQuery::NumberRetakes, reading only the groups not in `groups` yet and keeping them there: a whole
// pass reads each student's attempts once however many pages they fall on.
bool Number(const QSqlDatabase &db, const AttemptsQuery::Journal &journal, std::vector<AttemptRow> &rows,
    QString *error, Groups &groups);

} // namespace RetakeNumbers
