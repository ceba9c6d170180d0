#include <QCoreApplication>
#include <gtest/gtest.h>

// The shared main of the tests without widgets: a QCoreApplication (for Qt SQL's drivers, threads and
// timers), no platform plugin. What a test binary shares between its cases (the journal's PostgreSQL server)
// registers itself as a GoogleTest environment, which ends inside RUN_ALL_TESTS, while the application
// object still exists.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
