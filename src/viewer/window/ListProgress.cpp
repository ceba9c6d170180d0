/*
 * Runs a job under a modal progress dialog and hands it a callback that moves the bar and returns
 * false once the user cancels.
 */
#include "viewer/window/ListProgress.h"

#include <QProgressDialog>
#include <algorithm>
#include <climits>

namespace ListProgress {

void Run(
    QWidget *window, const QString &label, qint64 total, const std::function<void(const Progress &)> &job)
{
    QProgressDialog progress(
        label, QStringLiteral("Отмена"), 0, static_cast<int>(std::min<qint64>(total, INT_MAX)), window);
    progress.setWindowTitle(window->windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Otherwise reaching the maximum would reset the dialog while the job may still be running.
    progress.setAutoReset(false);
    progress.setValue(0);
    job([&progress](qint64 rows) {
        // Clamped because rows may exceed the total or an int. For a modal dialog setValue() also
        // processes events, which lets the click on cancel arrive.
        progress.setValue(static_cast<int>(std::min<qint64>(rows, progress.maximum())));
        return !progress.wasCanceled();
    });
}

} // namespace ListProgress
