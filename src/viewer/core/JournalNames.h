#pragma once

#include "viewer/core/JournalFilter.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Every spelling of a student and class in the journal, grouped by their keys (NameKey): the spellings
// that the list's filters and retakes compare as one. The journal's texts are compared exactly in SQL, so
// the filters and the numbering of retakes hand the spellings of a group to the query as a list.
class JournalNames {
public:
    // A student and class as typed.
    using Spelling = std::pair<QString, QString>;
    // A spelling that shares its keys with another one, and the spelling that stands for their group.
    struct Alias {
        Spelling spelling;
        Spelling group;
    };
    // Names and classes longer than this are no student's and stay out of the groups (they are compared as
    // typed): a forged row of millions of characters must not be read whole.
    static constexpr int LongestName = 1000;

    // One pass over the journal's attempts. None when it cannot be read; the reason then goes to `error`.
    static std::optional<JournalNames> Load(const QSqlDatabase &db, QString *error);
    // Adds the spellings of the attempts stored since Load or the last Update, where the journal keeps the
    // order they came in (SQLite's rowid, the server's seq); attempts are only ever added. Reads everything
    // again where it does not, or when an attempt stored earlier was not there yet at the last read (the
    // server's writers commit out of turn). False, leaving the names as they were, when the journal cannot
    // be read.
    bool Update(const QSqlDatabase &db, QString *error);
    // Whether Update reads only the new attempts, counting the journal in the same read.
    bool Incremental() const { return !m_order.isEmpty() && m_last.has_value(); }
    // The spellings of the attempts the last Update brought in; none when it read every name again (and
    // after Load).
    const std::optional<std::vector<Spelling>> &Brought() const { return m_brought; }
    // The attempts read so far: the journal's count as of the last Load or Update.
    qint64 Attempts() const { return m_attempts; }

    // The filter with every spelling of its class and every student its name part finds.
    JournalFilter Resolve(const JournalFilter &filter) const;
    // The same, reading the journal's names only when the filter names a class or a part of a name.
    static std::optional<JournalFilter> Resolve(
        const QSqlDatabase &db, const JournalFilter &filter, QString *error);

    // Every spelling of the class, the given one included.
    QStringList ClassSpellings(const QString &className) const;
    // Every spelling of a student whose name holds `part`, both compared by their keys; every student when
    // the part's key is empty.
    QStringList StudentsHolding(const QString &part) const;
    // The classes, one spelling for each group (the one most attempts use), in order.
    QStringList Classes() const;
    // The spelling that stands for the group of this one; the spelling itself when it is alone.
    Spelling Group(const Spelling &spelling) const;
    // Every spelling of this one's group; the spelling alone when it is alone.
    std::vector<Spelling> Members(const Spelling &spelling) const;
    // The spellings that are not alone in their group, but not the one standing for it.
    const std::vector<Alias> &Aliases() const { return m_aliases; }

private:
    using Key = std::pair<QString, QString>; // name key, class key

    // Reads the spellings of every attempt into m_counts and m_attempts, and the highest number of the order.
    bool Read(const QSqlDatabase &db, QString *error);
    // Reads the attempts numbered after `after` one by one, adding those not counted yet (above m_last, or in
    // m_gaps) to m_counts and to *added; the journal's count in the same read goes to *total.
    bool ReadNewer(const QSqlDatabase &db, qint64 after, std::optional<qint64> *total,
        std::map<Spelling, qint64> *added, QString *error);
    // Adds these attempts of each spelling, already in m_counts, to the groups, classes and students, and
    // puts in order again only the groups and classes they touch: a poll during a lesson brings a few
    // spellings into a journal of thousands.
    void Build(const std::map<Spelling, qint64> &added);

    bool m_kept = false; // whether the journal keeps attempt_counts, read instead of the attempts
    QString m_order; // the column that numbers the attempts in the order they came; empty without one
    std::optional<qint64> m_last; // its highest value read
    // Numbers below m_last not read yet, and when they were first missed: on the server an attempt can be
    // numbered before one that is committed first. Read again at each update for a while.
    std::map<qint64, qint64> m_gaps;
    qint64 m_attempts = 0; // the attempts read, those with overlong names too
    std::map<Spelling, qint64> m_counts; // the attempts of each spelling
    QHash<Spelling, Key> m_keys;
    std::map<QString, QString> m_classKeys; // a class as typed to its key
    std::map<Key, std::vector<Spelling>> m_groups; // the one standing for the group first
    QHash<Spelling, Spelling> m_leaders; // each spelling to the one standing for its group
    std::map<QString, std::map<QString, qint64>> m_classCounts; // class key to its spellings' attempts
    std::map<QString, QStringList> m_classes; // class key to its spellings, the most used first
    std::map<QString, QString> m_students; // a student's spelling to its name key, every student once
    std::vector<Alias> m_aliases;
    std::optional<std::vector<Spelling>> m_brought;
};
