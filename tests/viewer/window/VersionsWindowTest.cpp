#include "viewer/core/AttemptColumns.h"
#include "viewer/core/QuestionTexts.h"
#include "viewer/window/JournalWindow.h"

#include "JournalFixture.h"
#include "TestFileOnDisk.h"
#include "base/FilePath.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <set>

namespace {

// Last term's test and this term's, edited in its second question and retitled, so that nothing but the
// teacher says that they are one test; a third test's attempt stays apart.
class VersionsWindow : public testing::TestWithParam<Backend> {
protected:
    VersionsWindow()
        : m_before("Дроби, 1 четверть\n&1/2 + 1/2?\n#5 1\n#1 2\n$\n&1/3 + 1/3?\n#5 2/3\n#1 1/3\n$\n")
        , m_after("Дроби, 3 четверть\n&1/2 + 1/2?\n#5 1\n#1 2\n$\n&1/3 + 2/3?\n#5 1\n#1 1/3\n$\n")
    {
        // The files' dates order the versions.
        for (const auto &[file, modified] :
            {std::pair {&m_before, QDateTime(QDate(2025, 10, 1), QTime(12, 0))},
                std::pair {&m_after, QDateTime(QDate(2026, 3, 1), QTime(12, 0))}}) {
            QFile stamped(file->Path());
            EXPECT_TRUE(stamped.open(QIODevice::Append));
            EXPECT_TRUE(stamped.setFileTime(modified, QFileDevice::FileModificationTime));
            stamped.close();
            const auto info = TestCatalog::Read(FilePathFromText(file->Path()));
            EXPECT_TRUE(info);
            m_catalog.Add(*info);
            m_hashes << (info ? info->sha256 : QString());
        }
        m_journal.CreateSchema();
        m_journal.Add({.startedAt = "2025-10-10T09:00:00Z",
            .student = "Иванов Пётр",
            .className = "7А",
            .test = m_hashes[0],
            .questionCount = 2,
            .mark = 3,
            .chosen = {0, 1},
            .correct = {0, 0}});
        m_journal.Add({.startedAt = "2026-03-10T09:00:00Z",
            .student = "Иванов Пётр",
            .className = "7А",
            .test = m_hashes[1],
            .questionCount = 2,
            .mark = 5,
            .chosen = {0, 0},
            .correct = {0, 0}});
        m_journal.Add({.startedAt = "2026-03-10T09:01:00Z", .student = "Орлов Иван", .className = "7А"});
    }

    static std::set<QString> Tests(const JournalWindow &window)
    {
        std::set<QString> tests;
        for (int row = 0; row < window.Model()->rowCount(); ++row)
            tests.insert(window.Model()->index(row, AttemptColumns::Test).data().toString());
        return tests;
    }

    static QStringList Actions(QMenu *menu)
    {
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << action->text();
        return texts;
    }

    TestFileOnDisk m_before;
    TestFileOnDisk m_after;
    TestCatalog m_catalog;
    QStringList m_hashes;
    TestJournal m_journal {GetParam()};
};

} // namespace

// The teacher joins the two in the window: choosing either shows the attempts of both, each naming its own
// file, the questions page says where the versions' questions differ, and the join is taken apart again from
// the test box's menu.
TEST_P(VersionsWindow, JoinedByHandTheListShowsEveryVersion)
{
    JournalWindow window(m_journal.UriText(), &m_catalog);
    window.OpenJournal();
    ASSERT_FALSE(window.ShowsMessage()) << window.Message()->text().toStdString();
    window.TestBox()->setCurrentIndex(window.TestBox()->findData(m_hashes[1]));
    EXPECT_EQ(window.Model()->rowCount(), 1);
    {
        std::unique_ptr<QMenu> menu(window.VersionsMenu(nullptr));
        EXPECT_EQ(Actions(menu.get()), QStringList {"Это версия теста…"});
        EXPECT_TRUE(menu->actions().front()->isEnabled());
    }

    QString error;
    ASSERT_TRUE(window.JoinVersions(m_hashes[0], true, &error)) << error.toStdString();
    EXPECT_EQ(window.TestBox()->currentData().toString(), m_hashes[1]) << "the test stays chosen";
    ASSERT_EQ(window.Model()->rowCount(), 2);
    const std::set<QString> tests = Tests(window);
    ASSERT_EQ(tests.size(), 2U);
    EXPECT_EQ(tests,
        (std::set<QString> {"Дроби, 1 четверть (версия 1 из 2)", "Дроби, 3 четверть (версия 2 из 2)"}));
    window.Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(window.QuestionNote()->text().contains(
        QStringLiteral("сложены там, где вопросы одинаковы; различаются вопросы 2: по ним не сложено")))
        << window.QuestionNote()->text().toStdString();
    // On the first attempts Иванов counts once, with last term's; the question that changed is not added up.
    ASSERT_EQ(window.QuestionTable()->rowCount(), 2);
    EXPECT_EQ(
        window.QuestionTable()->item(0, QuestionTexts::Right)->text(), QStringLiteral("100 % (1 из 1)"));
    EXPECT_EQ(window.QuestionTable()->item(1, QuestionTexts::Right)->text(), QStringLiteral("не сложено"));
    // Choosing the other version shows the same attempts.
    window.TestBox()->setCurrentIndex(window.TestBox()->findData(m_hashes[0]));
    EXPECT_EQ(window.Model()->rowCount(), 2);

    std::unique_ptr<QMenu> menu(window.VersionsMenu(nullptr));
    const QStringList actions = Actions(menu.get());
    ASSERT_EQ(actions.size(), 2) << actions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(actions[1].startsWith(QStringLiteral("Не версия теста «Дроби, 3 четверть»")))
        << actions[1].toStdString();
    menu->actions()[1]->trigger();
    EXPECT_EQ(window.Model()->rowCount(), 1);
    EXPECT_FALSE(window.QuestionNote()->text().contains(QStringLiteral("различаются")));

    window.TestBox()->setCurrentIndex(0);
    EXPECT_FALSE(window.JoinVersions(m_hashes[1], true, &error));
    EXPECT_EQ(error, QStringLiteral("Выберите тест в списке «Тест»: версией отмечается выбранный тест."));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, VersionsWindow, testing::Values(Backend::Sqlite, Backend::Postgresql), BackendName);
