#include "ChildFleet.h"

#include "FleetFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

// A large fleet under a sanitizer takes a while to answer its first search.
constexpr int kReadyLimitMs = 120000;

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
    const QString fleetPath = m_folder.filePath(QStringLiteral("fleet.txt"));
    const QString readyPath = m_folder.filePath(QStringLiteral("ready"));
    QFile::remove(readyPath);
    if (!kestrel::devsim::FleetFile::write(fleetPath.toStdString(), devices)) {
        error = "cannot write the fleet file";
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(KESTREL_DEVSIM_PROGRAM));
    m_process->setArguments({QStringLiteral("--fleet"), fleetPath, QStringLiteral("--ready-file"), readyPath,
                             QStringLiteral("--quiet")});
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start();
    if (!m_process->waitForStarted(30000)) {
        error = "devsim did not start: " + m_process->errorString().toStdString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(readyPath)) {
        if (m_process->state() != QProcess::Running || clock.elapsed() > kReadyLimitMs) {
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
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(30000)) {
            m_process->kill();
            m_process->waitForFinished(30000);
        }
    }
    m_process.reset();
}
