#pragma once

#include "base/AnsiString.h"
#include "checker/core/CheckReport.h"
#include "checker/core/CheckedBlock.h"

#include <QStringList>
#include <map>
#include <string>

// The report's layout: each question as the student will see it, then each kind of warning with its advice
// and its places. The places of a kind are worded only while they are still listed.
class ReportWriter {
public:
    explicit ReportWriter(std::string path);

    // Counts a place of `kind`; `detail` is called for its words only while places of that kind are listed.
    template <class Detail> void Warn(CheckWarning kind, Detail &&detail)
    {
        Places &places = m_warnings[kind];
        if (places.count++ < CheckReport::ShownPlaces)
            places.shown << detail();
    }
    // A place without words of its own.
    void Warn(CheckWarning kind);
    // Places of `kind` beyond the ones worded, only counted.
    void CountMore(CheckWarning kind, qint64 more);
    bool Has(CheckWarning kind) const;
    void Drop(CheckWarning kind);

    // Question `number` as asked, with `caption` on display and option `correctIndex` (0-based, -1 for
    // none) the correct one. Only the first CheckReport::ListedQuestions are listed.
    void ListAsked(qint64 number, const CheckedBlock &block, const AnsiString &caption, qint64 correctIndex);
    // The block that the end of the file cut off, under the quoted `caption` the display kept.
    void ListCutOff(const CheckedBlock &block, const QString &caption);

    // The whole report: `asked` questions put to the student, `counted` of them in the result.
    CheckReport Report(qint64 asked, qint64 counted) const;
    // The report of a file that could not be read, with the reason.
    static CheckReport Failure(const QString &reason);

private:
    struct Places {
        QStringList shown;
        qint64 count = 0;
    };

    void ListOptions(const CheckedBlock &block, qint64 correctIndex);

    std::string m_path;
    QStringList m_listing;
    std::map<CheckWarning, Places> m_warnings;
};
