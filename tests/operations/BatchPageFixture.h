#pragma once

#include "CDlgOperate.h"
#include "DeviceListTestFixture.h"

#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDlgLoginLocal;

// A main window on a simulated fleet with its batch page shown. Login prompts are answered by
// the test's answer function (default: the fleet's password), and any message box that no test
// answer was queued for is closed with Cancel so that a missing answer fails instead of hanging.
class BatchPageFixture : public DeviceListFixture
{
protected:
    // Four devices: two cameras, one camera whose password differs from the others, one recorder.
    // Upgrades install in 300 ms; the second camera's upgrade fails at 40 %, the recorder's
    // stalls at 30 %.
    static const char* const kBatchFleet;
    static constexpr const char* kMac1 = "02:4B:44:00:01:01";
    static constexpr const char* kMac2 = "02:4B:44:00:01:02";
    static constexpr const char* kMacOtherPassword = "02:4B:44:00:01:03";
    static constexpr const char* kMacRecorder = "02:4B:44:00:01:04";

    void SetUp() override;
    void TearDown() override;

    // Opens the fleet and shows the batch page. A fleet of slow devices needs a longer search.
    void OpenBatch(const std::string& fleet = kBatchFleet, SearchTiming timing = kFastSearch);

    CDlgOperate* Page() const { return m_window->Operate(); }
    QTreeWidgetItem* ItemOf(const std::string& mac) const;
    QString ItemText(const std::string& mac) const;
    // The item text a status gives: IP, two blanks, the translated key.
    static QString StatusText(const char* ip, const char* key);
    void Check(std::initializer_list<const char*> macs);
    kestrel::devsim::DeviceState Device(const std::string& mac) const;
    // Handles events until done() holds; false after timeoutMs.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);
    static QStringList Texts(std::initializer_list<const char*> texts);
    // How many boxes showed the translated key.
    static int BoxesWith(const char* key);

    // Types the passwords into the password panel and presses Modify; the confirmation and the
    // end box are answered.
    void ChangePasswordOnPanel(const char* oldPassword, const char* newPassword);
    // The record a device item stands for.
    static DeviceRecord& RecordOf(QTreeWidgetItem* item);
    // Whether a client of its own logs in to the device as "admin" with the password.
    static bool CanLogIn(const char* ip, int port, const char* password);
    // Writes bytes to a file (firmware images, configuration files).
    static void WriteFile(const std::string& path, const std::string& bytes);

    // The two ways the batch page restores defaults: the configuration panel's button and the
    // hidden factory reset. Each asks for a confirmation before its job.
    struct DefaultsRequest
    {
        const char* name;
        std::function<void(CDlgOperate*)> press;
    };
    static const std::vector<DefaultsRequest>& DefaultsRequests();

    // The simulator's log lines so far.
    std::vector<std::string> SimulatorLog() const;

    // What the next login prompts do; counts them.
    std::function<void(CDlgLoginLocal*)> m_answerPrompt;
    int m_prompts = 0;

private:
    std::unique_ptr<QTimer> m_watcher;
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_simulatorLog;
};
