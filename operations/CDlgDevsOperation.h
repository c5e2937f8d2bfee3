#pragma once

#include <QDialog>

class CDlgChannelSetting;
class DeviceLoginService;
class QFrame;
class QTabWidget;
struct DeviceRecord;

// The per-device settings window of a recorder: one page, the channel set-up, inside a frame.
// Run modally; it closes itself at once when the page could not open the device.
class CDlgDevsOperation final : public QDialog
{
public:
    // login: the device list's login service (null: the record is used as it is).
    CDlgDevsOperation(QWidget* parent, DeviceRecord* device, DeviceLoginService* login);
    ~CDlgDevsOperation() override;

    int exec() override;
    CDlgChannelSetting* ChannelPage() const { return m_channelPage; }
    // False when the page could not open the device; exec() then returns Rejected at once.
    bool Opened() const;

private:
    DeviceRecord* m_device;
    QFrame* m_frame;
    QTabWidget* m_tabs;
    CDlgChannelSetting* m_channelPage = nullptr;
};
