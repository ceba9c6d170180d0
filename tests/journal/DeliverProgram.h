#pragma once

#include <QFileInfo>
#include <QString>

// The delivery service's executable, its path made whole while the current folder is still the one the tests
// start in: under Wine a path without a drive letter is on the current folder's drive.
inline const QString DeliverPath = QFileInfo(QStringLiteral(TESTMARK_DELIVER_PATH)).absoluteFilePath();
