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
    QString orderTime; // AttemptRow::OrderTime
    QString id;
    bool voided;
    bool finished = true;
    QString finishedAt; // its last write
    QString host;
    QString startedAt; // the PC's own start, which a restart is measured from
    bool operator<(const GroupAttempt &other) const;
};
// The attempts of each group's spelling at each test, in order; a test shown with its versions is one test,
// under the hash its versions are placed as (AttemptsQuery::PlacedTest).
using Groups = std::map<std::pair<JournalNames::Spelling, QString>, std::vector<GroupAttempt>>;

// Fills in the place of each row among the attempts of its student, class and test in the whole journal,
// reading only the groups not in `groups` yet, with one query for all of them, and keeping them there: a
// whole pass reads each student's attempts once however many pages they fall on, and a list that keeps its
// groups between polls reads only those a poll changed. A kept group that lacks one of the rows is read
// again. A broken-off attempt begun again soon on the same PC (ClassFigures::IsRestart) was no attempt of
// its own: it takes the place of the one that restarted it, and the count leaves it out. A row whose student
// or class the list cut is grouped by the whole texts, read by its id. False, with the reason in Russian,
// when the journal cannot be read.
bool Number(const QSqlDatabase &db, const AttemptsQuery::Context &context, std::vector<AttemptRow> &rows,
    QString *error, Groups &groups);

// What the places of a group's rows need without its attempts: how many of them count as attempts at all, the
// broken-off ones begun again (each is no place of its own), and for each row read the number of attempts
// up to it.
struct GroupPlaces {
    qint64 unvoided = 0; // the attempts not void
    std::vector<GroupAttempt> restarted; // in order
    std::map<QString, qint64> upTo; // by a row's id: the attempts not void up to it and with it
};
using Places = std::map<Groups::key_type, GroupPlaces>;

// The same places as Number gives, for a page of a list, without reading the groups' attempts: each group's
// count kept by the journal, the attempts after each row counted along the journal's attempts_group_time
// index (none or a few on the first screen, newest first), the voided ones, and the broken-off ones with the
// attempt after each. So a first screen or a poll costs as much in a journal of millions as in one of
// thousands; a page far back in time counts what follows it. `places` keeps what was read, as Number keeps
// its groups.
bool NumberPage(const QSqlDatabase &db, const AttemptsQuery::Context &context, std::vector<AttemptRow> &rows,
    QString *error, Places &places);

// Drops from `groups` every group that an attempt of these spellings may have joined (each spelling's
// whole group as `names` has it now, under any test), for a list that keeps its groups between polls.
void Forget(Groups &groups, const std::vector<JournalNames::Spelling> &spellings, const JournalNames *names);
void Forget(Places &places, const std::vector<JournalNames::Spelling> &spellings, const JournalNames *names);

} // namespace RetakeNumbers
