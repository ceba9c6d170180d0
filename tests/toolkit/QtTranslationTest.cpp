#include "toolkit/QtTranslation.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Qt's file dialog and message box speak Russian once the catalogue is loaded, where the system has it: among
// Qt's translations (on Linux) or beside the program (the Windows package's).
TEST(QtTranslation, QtsOwnWordsAreRussianWhereTheCatalogueIsInstalled)
{
    const QString qts = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    const QString beside
        = QCoreApplication::applicationDirPath() + QStringLiteral("/translations/qtbase_ru.qm");
    if (!QFileInfo::exists(qts) && !QFileInfo::exists(beside))
        GTEST_SKIP() << "neither " << qts.toStdString() << " nor " << beside.toStdString()
                     << " (Qt's Russian texts: package qt6-translations-l10n)";
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    ASSERT_TRUE(LoadQtTranslation());
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    // The error box's one button, in Cyrillic letters as on a Russian Windows, though the catalogue lacks it.
    QMessageBox box(
        QMessageBox::Critical, QStringLiteral("testmark"), QStringLiteral("Ошибка."), QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("ОК"));
    // What the catalogue lacks: the kind of a folder in the file dialog's list (a file's kind is the MIME
    // database's, in the system's language).
    QTemporaryDir folder;
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(folder.path())), QStringLiteral("Папка"));
    // The other tests of this binary keep Qt's own words.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace
