#include "QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The words Qt's Russian catalogue leaves in English: the message boxes' "OK", which a Russian Windows writes
// in Cyrillic ("ОК") on its own boxes. Asked before the catalogue; an empty answer passes the question on.
class MissingQtWords : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(
        const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("ОК");
        return QString();
    }

    bool isEmpty() const override { return false; }
};

} // namespace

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
            QCoreApplication::installTranslator(new MissingQtWords(application));
            return true;
        }
    }
    delete translator;
    return false;
}
