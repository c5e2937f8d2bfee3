#pragma once

// The recorder channel set-up window against a simulated recorder on loopback: the fleet, a
// scripted device-list login, and helpers that drive the page and read the recorder back.

#include "CDlgChannelSetting.h"
#include "CDlgDevsOperation.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CZYChannelSetting.h"
#include "CZYUrl.h"
#include "CxSkinButton.h"
#include "DeviceLoginService.h"
#include "DeviceRecord.h"
#include "DeviceSessionTable.h"
#include "FleetFile.h"
#include "Language.h"
#include "PlainDeviceClient.h"
#include "ShownMessages.h"
#include "Simulator.h"
#include "TextDirectionStyle.h"
#include "ZYCore.h"
#include "wire/LoginGate.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace channel_setting_fixture {

inline constexpr const char* kRecorderIp = "127.0.7.1";

// 8 channels; four cameras, one of them (127.0.9.2) found on two interfaces.
inline const std::string kRecorderFleet = R"(
[device]
class = recorder
mac = 02:4B:44:00:07:01
ip = 127.0.7.1
tcp_port = 9600
http_port = 9680
user = admin admin123
channels = 8
found_cameras = 127.0.9.3:80 Cam-C lan1, 127.0.9.1:80 Cam-A lan1, 127.0.9.2:8080 Cam-B lan1, 127.0.9.2:8080 Cam-B lan2, 127.0.9.4:80 Cam-D wlan
)";

// The device list's login as the page sees it: answers with a chosen result and counts calls.
class ScriptedLogin final : public DeviceLoginService
{
public:
    int result = 1;
    int calls = 0;
    int loginCellUpdates = 0;

    int EnsureDeviceLogin(bool&, DeviceRecord**, int& error, std::string&, std::string&) override
    {
        ++calls;
        error = result == 1 ? 0 : 3;
        return result;
    }
    int UpdateLoginState(std::string, int) override
    {
        ++loginCellUpdates;
        return 1;
    }
};

class ChannelSettingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts as the program does: no sessions, no refusals of an earlier recorder.
        DeviceSessionTable::Instance().ForgetAll();
        kestrel::wire::LoginGate::instance().forgetAll();
        CDlgTip::clearShownMessages();
        CDlgTip::clearNextAnswers();
        // Every box the page shows is answered OK through the seam and recorded, so a test reads
        // the messages afterwards and never waits on a modal box.
        for (int i = 0; i < kQueuedAnswers; ++i)
            CDlgTip::setNextAnswer(1);
        LoadLanguage("eng.lang");
    }
    static constexpr int kQueuedAnswers = 64;

    void TearDown() override
    {
        m_window.reset();
        if (m_simulator)
            m_simulator->stop();
        CDlgTip::clearNextAnswers();
        LoadLanguage("eng.lang");
    }

    // As the program does: the texts, then their direction.
    static void LoadLanguage(const char* file)
    {
        ASSERT_TRUE(CLanguage::GetInstance()->Load(
            QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/") + QLatin1String(file), true));
        TextDirectionStyle::Apply(CLanguage::Direction());
    }

    void StartFleet(const std::string& extraKeys = {})
    {
        std::vector<kestrel::devsim::DeviceState> devices;
        std::string error;
        ASSERT_TRUE(kestrel::devsim::FleetFile::parse(kRecorderFleet + extraKeys, devices, error)) << error;
        m_simulator = std::make_unique<kestrel::devsim::Simulator>(std::move(devices));
        ASSERT_TRUE(m_simulator->start(error)) << error;
        m_record.mac = "02:4B:44:00:07:01";
        m_record.ip = kRecorderIp;
        m_record.tcpPort = 9600;
        m_record.httpPort = 9680;
        m_record.userName = "admin";
        m_record.password = "admin123";
    }

    void OpenWindow()
    {
        m_window = std::make_unique<CDlgDevsOperation>(nullptr, &m_record, &m_login);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    CDlgChannelSetting* Page() const { return m_window->ChannelPage(); }

    // Every box shown so far, as the keys' translations; the list is then emptied.
    static QStringList TakeMessages() { return TakeShownMessages(); }
    static QStringList Texts(std::initializer_list<const char*> keys)
    {
        QStringList texts;
        for (const char* key : keys)
            texts << CLanguage::Text(key);
        return texts;
    }

    // The recorder's table read over a session of its own, as a fresh look would see it.
    static CZYChannelSetting FreshTable()
    {
        ZYHANDLE session = 0;
        const CZYUrl url(CZYUrl::Compose("admin", "admin123", kRecorderIp, 9600, ""));
        EXPECT_EQ(ZYDeviceOpen(&session, url, 0, nullptr), ZY_OK);
        CZYChannelSetting table;
        EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_CHANNEL_SETTING, nullptr, &table, 5000), ZY_OK);
        return table;
    }
    static std::vector<std::string> Addresses(const CZYChannelSetting& table)
    {
        std::vector<std::string> ips;
        for (const CZYSingleChnSetting& c : table.m_channels)
            ips.push_back(c.m_strIp);
        return ips;
    }
    int WriteCount() const { return m_simulator->snapshot(0).zy.writeCount; }

    QLineEdit* Edit(const char* name) const { return Page()->findChild<QLineEdit*>(QLatin1String(name)); }
    QLabel* Label(const char* name) const { return Page()->findChild<QLabel*>(QLatin1String(name)); }
    void Click(const char* button) const
    {
        auto* b = Page()->findChild<CxSkinButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void SelectChannel(int index) const
    {
        Page()->ChannelCombo()->setCurrentIndex(index);
        Page()->OnSelectChannel();
    }
    void CheckRows(std::initializer_list<QString> ips) const
    {
        CMyColorListCtrlEx* list = Page()->ResultList();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            row->setCheckState(0, std::find(ips.begin(), ips.end(), row->text(3)) != ips.end()
                                      ? Qt::Checked
                                      : Qt::Unchecked);
        }
    }
    // Puts a camera into a channel with the page's own Save.
    void SaveCamera(int channel, const char* ip)
    {
        SelectChannel(channel);
        Edit("ipEdit")->setText(QString::fromLatin1(ip));
        Click("saveButton");
        ASSERT_EQ(TakeMessages(), Texts({"SaveSuccess"}));
    }

    std::unique_ptr<kestrel::devsim::Simulator> m_simulator;
    DeviceRecord m_record;
    ScriptedLogin m_login;
    std::unique_ptr<CDlgDevsOperation> m_window;
};

} // namespace channel_setting_fixture
