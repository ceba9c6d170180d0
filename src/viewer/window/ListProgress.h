#pragma once

#include <QString>
#include <functional>

class QWidget;

// A long job over the list (a print, an export) behind a progress dialog of its window that can cancel it.
namespace ListProgress {

// Told how many rows are done; says false to stop.
using Progress = std::function<bool(qint64 rows)>;

// Runs `job`, which is given what moves the dialog on, from 0 to `total` rows; the dialog shows only when
// the job takes longer than a moment.
void Run(
    QWidget *window, const QString &label, qint64 total, const std::function<void(const Progress &)> &job);

} // namespace ListProgress
