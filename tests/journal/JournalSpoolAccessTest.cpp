// The spool (with a sqlite: journal, the journal itself) is the user's alone: by its modes on Linux, by its
// access list on Windows, where the folder D:\\Журнал of a class journal would otherwise let every student
// read, change or delete it.

#include "JournalFaultFixture.h"
#include "UsersAlone.h"

#include <QFileInfo>

namespace {

class JournalSpoolAccessTest : public JournalFaultFixture { };

TEST_F(JournalSpoolAccessTest, TheSpoolIsTheUsersAlone)
{
    ASSERT_TRUE(server().stop());
    auto j = journal(places());
    AttemptRecorder recorder(*j, Pc);
    takeTest(recorder, QStringLiteral("Тайна"));
    ASSERT_TRUE(j->WaitUntilIdle(30000));
    const QString spool = places().spool;
    ExpectTheUsersAlone(QFileInfo(spool).absolutePath(), SpoolPart::Folder);
    for (const char *suffix : {"", "-wal", "-shm"}) {
        const QString file = spool + QLatin1String(suffix);
        ASSERT_TRUE(QFileInfo::exists(file)) << suffix;
        ExpectTheUsersAlone(file, *suffix ? SpoolPart::Companion : SpoolPart::File);
    }
}

} // namespace
