#include "CKestrelApp.h"

#include "CKestrelDlg.h"
#include "wire/DescriptorCount.h"
#include "Folders.h"
#include "NamedInstanceLock.h"
#include "ProfileFile.h"
#include "Tool.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool EnvironmentFlag(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '1';
}

// Reports the main window's first paint on the standard error and, when asked, ends the run.
class FirstPaintWatcher final : public QObject
{
public:
    FirstPaintWatcher(QDialog* window, bool quit) : QObject(window), m_window(window), m_quit(quit)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::fputs("kestrel: first paint\n", stderr);
            std::fflush(stderr);
            if (m_quit)
                QTimer::singleShot(0, m_window, [window = m_window] { window->done(QDialog::Accepted); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_window;
    bool m_quit;
    bool m_seen = false;
};

} // namespace

std::string GetModuleDirectory()
{
    return platform::ProgramFolder();
}

CKestrelApp::CKestrelApp() : m_automation(EnvironmentFlag("KESTREL_AUTOMATION")) {}

CKestrelApp::~CKestrelApp() = default;

void CKestrelApp::ShowSystemMessage(const QString& text, const QString& title) const
{
    if (m_automation) {
        std::fprintf(stderr, "kestrel: message box: %s: %s\n", title.toUtf8().constData(),
                     text.toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.exec();
}

bool CKestrelApp::SocketsAvailable()
{
    // Nothing needs starting on this platform; the check is that a UDP socket can be had.
    const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return true;
}

bool CKestrelApp::InitInstance()
{
    const std::string configPath = GetModuleDirectory() + "Config File/" + "Config/" + "Config.ini";

    QString caption;
    Tool::Utf8ToWide(caption, platform::ReadProfileString(configPath, "SETTING", "App_Name", "", 512));

    m_instanceLock = std::make_unique<platform::NamedInstanceLock>(kInstanceLockName);
    if (m_instanceLock->state() == platform::NamedInstanceLock::State::AlreadyHeld) {
        // The first instance is left as it is; it is not brought forward.
        ShowSystemMessage(QStringLiteral("%1 is running!").arg(caption), caption);
        return false;
    }
    // A lock that cannot be created at all does not stop the program.

    // Every device connection is a descriptor, and an upgrade of a full device list holds two per
    // device at once: far more than a desktop's usual soft limit of 1024.
    kestrel::wire::DescriptorCount::raiseSoftLimit();
    if (!SocketsAvailable()) {
        ShowSystemMessage(QString::fromUtf8("Windows 套接字初始化失败。"),
                          QCoreApplication::applicationName());
        m_exitCode = 1;
        return false;
    }

    auto mainWindow = std::make_unique<CKestrelDlg>(GetModuleDirectory());
    m_pMainWnd = mainWindow.get();
    if (m_automation)
        new FirstPaintWatcher(mainWindow.get(), EnvironmentFlag("KESTREL_QUIT_AFTER_FIRST_PAINT"));
    mainWindow->exec();
    m_pMainWnd = nullptr;
    return false;
}
