#include "JournalBackend.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The viewer's reading of the journal has no widgets: its tests run without a platform plugin. The
// PostgreSQL server that a case may start is stopped before the application object goes.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    testing::AddGlobalTestEnvironment(new SharedPostgres);
    return RUN_ALL_TESTS();
}
