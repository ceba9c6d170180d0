#include <QApplication>
#include <gtest/gtest.h>

// The shared main of the widget tests: real widgets on Qt's offscreen platform unless told otherwise. What a
// test binary shares between its cases (the journal's PostgreSQL server) registers itself as a GoogleTest
// environment, which ends inside RUN_ALL_TESTS, while the application object still exists.
int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
