#include "base/SansFamilies.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <gtest/gtest.h>

// The shared main of the widget tests: real widgets on Qt's offscreen platform unless told otherwise. What a
// test binary shares between its cases (the journal's PostgreSQL server) registers itself as a GoogleTest
// environment, which ends inside RUN_ALL_TESTS, while the application object still exists.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Where the offscreen platform has no fonts (on Windows it reads only a folder of Qt's own, and without
    // it measures every character as a box with no room below the baseline), the build names a folder of
    // them: made whole now, since a test may move to a folder on another drive before the first text.
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR") && *TESTMARK_TEST_FONTS)
        qputenv("QT_QPA_FONTDIR", QFileInfo(QStringLiteral(TESTMARK_TEST_FONTS)).absoluteFilePath().toUtf8());
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    // That folder holds DejaVu alone: the families the windows ask for on this system, which it lacks, are
    // drawn with DejaVu Sans, as on Linux, rather than with the first face Qt finds there.
    if (*TESTMARK_TEST_FONTS) {
        for (const QString &family : SansFamilies())
            QFont::insertSubstitution(family, QStringLiteral("DejaVu Sans"));
    }
    return RUN_ALL_TESTS();
}
