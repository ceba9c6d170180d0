#include "JournalHook.h"

#include "JournalSession.h"
#include "base/Exception.h"
#include "base/Win1251.h"
#include "journal/JournalSettings.h"
#include "toolkit/TApplication.h"

#include <QCoreApplication>

namespace {

JournalSession *Session()
{
    QCoreApplication *application = QCoreApplication::instance();
    return application ? application->findChild<JournalSession *>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
}

} // namespace

void StartJournal(const std::optional<QString> &commandLineUri, const JournalPlaces &places)
{
    const JournalChoice choice = ResolveJournal(commandLineUri, places);
    if (!choice.error.isEmpty() && Application)
        Application->ShowException(Exception(Win1251::FromDisplay(choice.error)));
    if (!choice.uri || !QCoreApplication::instance() || Session())
        return;
    new JournalSession(*choice.uri, places, QCoreApplication::instance());
}

void StopJournal()
{
    if (JournalSession *session = Session())
        session->StopRecording();
}

void CloseJournal()
{
    JournalSession *session = Session();
    if (!session)
        return;
    session->Close();
    session->EndAsRequested();
    delete session;
}
