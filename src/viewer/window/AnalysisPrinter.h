#pragma once

#include "viewer/core/TestFileInfo.h"
#include "viewer/core/WorkAnalysis.h"

#include <QString>

class QPagedPaintDevice;

// «Анализ работы» on paper or in a PDF file, on one page for a lesson: the heading, each class's figures
// side by side, the questions' chart beside the marks' chart, each question's share right and its commonest
// wrong option, and the first and the last attempt of those who wrote it again.
namespace AnalysisPrinter {

// Draws the page onto a printer or a PDF writer. False when the device cannot be written; *pages gets how
// many pages it took.
bool Print(
    QPagedPaintDevice *device, const WorkAnalysis &analysis, const TestFileInfo *file, int *pages = nullptr);
// The same into a PDF file, A4 upright; a file left unfinished by a failure is removed. False with the
// reason in Russian.
bool SavePdf(const QString &path, const WorkAnalysis &analysis, const TestFileInfo *file, QString *error);

} // namespace AnalysisPrinter
