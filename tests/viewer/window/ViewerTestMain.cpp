#include "JournalBackend.h"

#include <QApplication>
#include <gtest/gtest.h>

// The viewer's window and charts are real widgets on the offscreen platform; the PostgreSQL server that a
// case may start is stopped before the application object goes.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    testing::AddGlobalTestEnvironment(new SharedPostgres);
    return RUN_ALL_TESTS();
}
