/*
 * Turns journal queries into CSV files. SaveAttempts streams the filtered attempts into a
 * CsvWriter and, when the filter names a test, builds a second sheet of figures and class lists;
 * SaveAnswers writes one grid. Each table is gathered whole in memory before the local Save
 * touches the disk, and that helper wraps the system's reason in a message with the path.
 */
#include "viewer/core/CsvExport.h"

#include "viewer/core/AnswerGrid.h"
#include "viewer/core/AttemptsPass.h"
#include "viewer/core/CsvWriter.h"
#include "viewer/core/JournalReport.h"
#include "viewer/core/RosterFigures.h"

#include <QDir>
#include <QFileInfo>

namespace CsvExport {

namespace {

bool Save(const CsvWriter &csv, const QString &path, QString *error)
{
    QString reason;
    if (csv.Save(path, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(path, reason);
    return false;
}

} // namespace

bool SaveAttempts(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    ClassFigures::Basis basis, const TestNames &names, QString *error,
    const std::function<bool(qint64)> &progress, bool *cancelled)
{
    CsvWriter csv;
    qint64 rows = 0;
    bool stopped = false;
    if (!AttemptsPass::ForEachWhile(
            db, filter,
            [&](const AttemptRow &row) {
                csv.Add(row);
                // The count moves only when progress is given, and progress hears of every 500th
                // row: 1200 rows mean calls at 500 and 1000.
                stopped = progress && ++rows % 500 == 0 && !progress(rows);
                return !stopped;
            },
            error, &names))
        return false;
    if (cancelled)
        *cancelled = stopped;
    // A stopped pass leaves before any file is written, so a part of the list never replaces an
    // earlier file.
    if (stopped)
        return false;
    if (!Save(csv, path, error))
        return false;
    // The attempts file is already in place here, so a failure with the figures below returns
    // false but leaves it there.
    if (filter.testSha256.isEmpty())
        return true;
    const auto figures = ClassFigures::Load(db, filter, basis, error);
    if (!figures)
        return false;
    ReportTable table = JournalReport::FiguresTable(*figures);
    CsvWriter sheet(
        {CsvWriter::Field(QStringLiteral("%1: «%2»").arg(table.title, names.Of(filter.testSha256)))});
    sheet.AddTable(table);
    // Below the figures, each class's list: who wrote and who did not, a table of its own after a blank line.
    for (const RosterFigures &roster : RosterFigures::OfClasses(db, filter)) {
        const ReportTable list = roster.Table();
        sheet.AddLine({});
        sheet.AddLine({CsvWriter::Field(list.title)});
        sheet.AddTable(list);
    }
    return Save(sheet, FiguresPath(path), error);
}

QString FiguresPath(const QString &path)
{
    const QFileInfo file(path);
    // Only the last suffix moves behind the added word: "7Б.май.csv" gives "7Б.май итоги.csv", and
    // a name without one gets no trailing dot.
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(" итоги") + suffix);
}

bool SaveAnswers(const QString &path, const QSqlDatabase &db, const JournalFilter &filter,
    ClassFigures::Basis basis, std::optional<int> questions, QString *error)
{
    if (filter.testSha256.isEmpty()) {
        if (error)
            *error = QStringLiteral(
                "Выберите тест в списке «Тест»: таблица ответов строится по вопросам одного теста.");
        return false;
    }
    const auto grid = AnswerGrid::Load(db, filter, basis, questions, error);
    return grid && Save(grid->Csv(), path, error);
}

} // namespace CsvExport
