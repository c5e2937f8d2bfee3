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

// Fills a temporary program folder with the shipped Config File tree, customer C0000 and the
// periodic search off. Its path with a closing '/', or an empty text when it cannot be made.
inline std::string PrepareProgramFolder(const QTemporaryDir& folder)
{
    if (!folder.isValid() || !CopyTree(QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File"),
                                       folder.path() + QStringLiteral("/Config File")))
        return {};
    const std::string programFolder = folder.path().toStdString() + "/";
    const std::string config = programFolder + "Config File/Config/Config.ini";
    platform::WriteProfileString(config, "CUSTOMER_CFG", "Id", "C0000");
    platform::WriteProfileString(config, "SEARCH_CFG", "Periodic_Search", "0");
    return programFolder;
}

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
