#include "base/TerminationRequests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
// The handler may only do what is safe in a signal: write the signal's number to a pipe that the event loop
// watches.
int WritePipe = -1;
struct sigaction Previous[std::size(Signals)];

void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(WritePipe, &number, 1);
    errno = saved;
}

void RestoreDefaults()
{
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        if (Previous[i].sa_handler != SIG_IGN)
            std::signal(Signals[i], SIG_DFL);
    }
}

} // namespace

struct TerminationRequests::Watch {
    QSocketNotifier *notifier = nullptr;
};

TerminationRequests::TerminationRequests(QObject *parent)
    : QObject(parent)
    , m_watch(std::make_unique<Watch>())
{
    int fds[2];
    if (WritePipe >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    WritePipe = fds[1];
    m_watch->notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(m_watch->notifier, &QSocketNotifier::activated, this, &TerminationRequests::Arrived);
    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        // A request the process was started to ignore (nohup, a background job) stays ignored.
        ::sigaction(Signals[i], nullptr, &Previous[i]);
        if (Previous[i].sa_handler != SIG_IGN)
            ::sigaction(Signals[i], &action, nullptr);
    }
}

TerminationRequests::~TerminationRequests()
{
    if (!m_watch->notifier)
        return;
    if (m_request == 0) {
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &Previous[i], nullptr);
    }
    const int readEnd = static_cast<int>(m_watch->notifier->socket());
    delete m_watch->notifier;
    ::close(readEnd);
    ::close(WritePipe);
    WritePipe = -1;
}

void TerminationRequests::Arrived()
{
    unsigned char number = 0;
    while (::read(static_cast<int>(m_watch->notifier->socket()), &number, 1) == 1) {
        if (m_request == 0 && number != 0) {
            m_request = number;
            // A second request ends the process at once, as it would without this object.
            RestoreDefaults();
            emit requested();
        }
    }
}

void TerminationRequests::EndAsRequested()
{
    const int signal = m_request;
    if (signal == 0)
        return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
