#pragma once

#include "app/ServedTest.h"
#include "journal/JournalUri.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class ServedClient;

// The test of the lesson the school's server has open for this PC, in place of the folder's file, owned by
// the application object while the machine's settings ask for it. Each showing of the test window fetches a
// new attempt through a client of its own, one connection to the server at a time: the answers of a test left
// before its end stay in the spool, and the next client hands them over. A client is made ready (connected,
// its spool open) as the program starts and once an attempt has its verdict, so that "ОК" costs only the
// fetch. The results window gets the server's verdict, or later, when the server is away at the last press,
// by a timer that never waits for the server.
class ServedSession : public QObject, public ServedTest {
    Q_OBJECT

public:
    // How long the last press waits for the verdict before the results window says it will come.
    static constexpr int VerdictWaitMs = 2000;
    // How often the results window asks for a verdict that has not come.
    static constexpr int PollMs = 500;

    // uri: the journal's server; spoolPath: the answers' spool (empty: memory only). Answers an earlier run
    // left in the spool are handed over from now on.
    ServedSession(const JournalUri &uri, const QString &spoolPath, QObject *application);
    // No served test can run: every showing of the test window says `reason` (Windows-1251), as for a file
    // that cannot be opened.
    ServedSession(const QString &reason, QObject *application);
    ~ServedSession() override;

    Replay Fetch(const AnsiString &student, const AnsiString &className) override;
    void Answer(std::int32_t number, std::int32_t chosen) override;
    std::optional<Score> Verdict() override;

private:
    void Poll();
    // A new client, its connection and spool opened in the background, for the next attempt.
    void ReadyNext();

    std::optional<JournalUri> m_uri;
    QString m_spoolPath;
    QString m_unavailable;
    std::unique_ptr<ServedClient> m_client;
    bool m_fetched = false; // the client has its attempt
    bool m_verdictWaited = false; // the last press waited for the verdict once
    std::optional<Score> m_score;
    QTimer m_poll;
};
