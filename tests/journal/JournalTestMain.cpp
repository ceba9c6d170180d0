#include "JournalBackend.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The journal has no widgets: its tests run without a platform plugin. The PostgreSQL server that some
// tests share is stopped before the application object goes.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    testing::AddGlobalTestEnvironment(new SharedPostgres);
    return RUN_ALL_TESTS();
}
