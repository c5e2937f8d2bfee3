#include "ChildFleet.h"

#include "FleetFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A large fleet under a sanitizer takes a while to answer its first search.
constexpr int kReadyLimitMs = 120000;
constexpr int kStopLimitMs = 30000;

// Whether the child has ended within limitMs; it is reaped then.
bool Ended(pid_t child, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (clock.elapsed() > limitMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

ChildFleet::~ChildFleet()
{
    Stop();
}

bool ChildFleet::Start(const std::vector<kestrel::devsim::DeviceState>& devices, std::string& error)
{
    Stop();
    if (!m_folder.isValid()) {
        error = "no temporary folder";
        return false;
    }
    const std::string fleetPath = m_folder.filePath(QStringLiteral("fleet.txt")).toStdString();
    const std::string readyPath = m_folder.filePath(QStringLiteral("ready")).toStdString();
    ::unlink(readyPath.c_str());
    if (!kestrel::devsim::FleetFile::write(fleetPath, devices)) {
        error = "cannot write the fleet file";
        return false;
    }
    // A plain fork and exec: the thread sanitizer follows those, not the shared-memory start of a
    // process that Qt's process class uses.
    const std::string program = KESTREL_DEVSIM_PROGRAM;
    const char* const arguments[] = {
        program.c_str(), "--fleet", fleetPath.c_str(), "--ready-file", readyPath.c_str(), "--quiet", nullptr};
    const pid_t parent = ::getpid();
    m_child = ::fork();
    if (m_child == 0) {
        // A test that dies (a crash, the test runner's time-out) takes its fleet with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            _exit(127);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDOUT_FILENO);
        ::execv(program.c_str(), const_cast<char* const*>(arguments));
        _exit(127);
    }
    if (m_child < 0) {
        m_child = 0;
        error = "cannot start devsim";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(QString::fromStdString(readyPath))) {
        if (Ended(m_child, 0)) {
            m_child = 0;
            error = "devsim ended before it was ready";
            return false;
        }
        if (clock.elapsed() > kReadyLimitMs) {
            error = "devsim did not get ready";
            Stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void ChildFleet::Stop()
{
    if (m_child == 0)
        return;
    ::kill(m_child, SIGTERM);
    if (!Ended(m_child, kStopLimitMs)) {
        ::kill(m_child, SIGKILL);
        Ended(m_child, kStopLimitMs);
    }
    m_child = 0;
}
