#pragma once

// Helpers of the benchmarks that run the program's own windows.

#include "../tests/support/CopyTree.h"
#include "CDlgLoginLocal.h"
#include "CKestrelDlg.h"
#include "ProfileFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>

namespace bench {

// The application and the program folder of a benchmark that runs the program's windows: offscreen
// unless QT_QPA_PLATFORM names a platform, and a temporary program folder with the shipped Config
// File tree, customer C0000 and the periodic search off. Made after EnterPrivateNetwork.
class ProgramRun final
{
public:
    ProgramRun(int& argc, char** argv, const char* program) : m_application(Offscreen(argc), argv)
    {
        if (m_folder.isValid() && CopyTree(QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File"),
                                           m_folder.path() + QStringLiteral("/Config File"))) {
            m_programFolder = m_folder.path().toStdString() + "/";
            const std::string config = m_programFolder + "Config File/Config/Config.ini";
            platform::WriteProfileString(config, "CUSTOMER_CFG", "Id", "C0000");
            platform::WriteProfileString(config, "SEARCH_CFG", "Periodic_Search", "0");
        } else {
            std::fprintf(stderr, "%s: cannot prepare a program folder\n", program);
        }
    }

    // False (and said on the error output) when the program folder could not be made.
    bool Ready() const { return !m_programFolder.empty(); }
    // The program folder, with a closing '/'.
    const std::string& ProgramFolder() const { return m_programFolder; }
    // The temporary folder, for the benchmark's own files.
    QString FolderPath() const { return m_folder.path(); }

private:
    static int& Offscreen(int& argc)
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }

    QApplication m_application;
    QTemporaryDir m_folder;
    std::string m_programFolder;
};

// Shows the main window and waits for the end of its first search; says so on the error output
// when it does not end.
inline bool ShowAfterSearch(CKestrelDlg& window, const char* program)
{
    window.show();
    QCoreApplication::processEvents();
    if (!window.WaitForSearchEnd(30000)) {
        std::fprintf(stderr, "%s: the search did not end\n", program);
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

// While the timer runs, every login prompt gets the fleet's user name and password.
inline void AnswerLoginPrompts(QTimer& timer)
{
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (auto* prompt = dynamic_cast<CDlgLoginLocal*>(QApplication::activeModalWidget())) {
            prompt->userUtf8 = "admin";
            prompt->passwordUtf8 = "zeduv";
            prompt->done(CDlgPopupBase::kResultOk);
        }
    });
    timer.start();
}

} // namespace bench
