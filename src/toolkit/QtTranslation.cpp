/*
 * Loads Qt's Russian catalogue from the first folder that has it and installs it together with the
 * extra words, both owned by the application object.
 */
#include "QtTranslation.h"

#include "MissingQtWords.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtTranslation()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return false;
    auto *translator = new QTranslator(application);
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
             QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (translator->load(QStringLiteral("qtbase_ru"), folder)
            && QCoreApplication::installTranslator(translator)) {
            // Qt asks the translator installed last first, so this one must follow the catalogue.
            QCoreApplication::installTranslator(new MissingQtWords(application));
            return true;
        }
    }
    delete translator;
    return false;
}
