/*
 * Starts and ends the results journal and, when the settings ask for it, the test that comes from
 * a server. No pointer to either session is kept here: both are children of the application object
 * and are looked up there when needed, so a call that finds none has nothing to stop or close.
 * StartJournal settles the journal's address first, because the served test is fetched from that
 * same address. At the end StopJournal comes before CloseJournal, which deletes both sessions
 * while the application object still exists.
 */
#include "JournalHook.h"

#include "JournalSession.h"
#include "ServedSession.h"
#include "base/Exception.h"
#include "base/Win1251.h"
#include "journal/JournalSettings.h"
#include "toolkit/TApplication.h"

#include <QCoreApplication>

namespace {

// Null before the application object exists, and when no journal was started.
JournalSession *Session()
{
    QCoreApplication *application = QCoreApplication::instance();
    return application ? application->findChild<JournalSession *>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
}

ServedSession *Served()
{
    QCoreApplication *application = QCoreApplication::instance();
    return application ? application->findChild<ServedSession *>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
}

void ShowStartProblem(const QString &message)
{
    if (Application)
        Application->ShowException(Exception(Win1251::FromDisplay(message)));
}

// The answers of served tests beside the journal's spool, the user's own.
QString ServedSpool(const JournalPlaces &places)
{
    // With neither folder known the path stays empty, and the served answers are then kept in
    // memory only.
    const QString folder = places.data.isEmpty() ? places.fallback : places.data;
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/served.sqlite");
}

// source=server: the test comes from the journal's server, which only a PostgreSQL journal has. Without one
// no test can start, and every showing of the test window says why, as for a missing file.
void StartServed(const std::optional<JournalUri> &uri, const JournalPlaces &places)
{
    const std::optional<JournalSetting> source = FindTestSource(places);
    QCoreApplication *application = QCoreApplication::instance();
    // An existing served session is kept, so a second start does not make another.
    if (!source || !application || Served())
        return;
    // Case and outer spaces do not matter: " Server " is taken as "server". The messages quote the
    // setting as it was written.
    const QString value = source->text.trimmed().toLower();
    if (value == QLatin1String("file"))
        return;
    // An unknown word is reported but makes no session, so it ends like source=file.
    if (value != QLatin1String("server")) {
        ShowStartProblem(
            QStringLiteral("Источник теста «%1» (%2) не известен: source=server берёт тест с сервера "
                           "школы, source=file — из файла «Тест.txt». Тест берётся из файла")
                .arg(source->text, source->source));
        return;
    }
    if (uri && uri->kind == JournalUri::Kind::Postgresql) {
        new ServedSession(*uri, ServedSpool(places), application);
        return;
    }
    const QString reason
        = QStringLiteral("Не удалось получить тест с сервера школы: для теста с сервера "
                         "(source=server, %1) нужен журнал результатов на сервере PostgreSQL, "
                         "а %2. Сообщите администратору")
              .arg(source->source,
                  uri ? QStringLiteral("журнал ведётся в файле SQLite")
                      : QStringLiteral("журнал результатов не ведётся"));
    ShowStartProblem(reason);
    // A session is made even though no server can be asked: its Fetch throws this reason.
    new ServedSession(reason, application);
}

} // namespace

void StartJournal(const std::optional<QString> &commandLineUri, const JournalPlaces &places)
{
    const JournalChoice choice = ResolveJournal(commandLineUri, places);
    if (!choice.error.isEmpty())
        ShowStartProblem(choice.error);
    if (choice.uri && QCoreApplication::instance() && !Session())
        new JournalSession(*choice.uri, places, QCoreApplication::instance());
    StartServed(choice.uri, places);
}

void StopJournal()
{
    if (JournalSession *session = Session())
        session->StopRecording();
}

void CloseJournal()
{
    delete Served();
    JournalSession *session = Session();
    if (!session)
        return;
    session->Close();
    // The process may end inside this call, so Close has to come first; the delete below is then
    // never reached.
    session->EndAsRequested();
    delete session;
}
