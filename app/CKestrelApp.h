#pragma once

#include <QString>
#include <memory>
#include <string>

class CKestrelDlg;

namespace platform {
class NamedInstanceLock;
}

// The folder of the running program, ending with "/"; every path of the program starts here.
std::string GetModuleDirectory();

// The application object: start-up in a fixed order (configuration path, window title, single
// instance, socket check), then the main window run modally. When it closes, the program ends.
//
// Two environment variables serve tests and measurements of the whole program:
//   KESTREL_AUTOMATION=1             start-up message boxes are written to the standard error
//                                    instead of waiting for a click, and the first paint of the
//                                    main window is reported there ("kestrel: first paint");
//   KESTREL_QUIT_AFTER_FIRST_PAINT=1 the program ends right after that first paint.
class CKestrelApp final
{
public:
    // The name of the single-instance lock.
    static constexpr const char* kInstanceLockName = "LZ_TOOL";

    CKestrelApp();
    ~CKestrelApp();
    CKestrelApp(const CKestrelApp&) = delete;
    CKestrelApp& operator=(const CKestrelApp&) = delete;

    // Runs the whole program; always false, so that the process ends when it returns.
    bool InitInstance();
    // The process's exit status: 0, or 1 when start-up failed.
    int ExitCode() const { return m_exitCode; }

    // The main window while it runs.
    CKestrelDlg* MainWindow() const { return m_pMainWnd; }

private:
    void ShowSystemMessage(const QString& text, const QString& title) const;
    static bool SocketsAvailable();

    std::unique_ptr<platform::NamedInstanceLock> m_instanceLock;
    CKestrelDlg* m_pMainWnd = nullptr;
    bool m_automation = false;
    int m_exitCode = 0;
};
