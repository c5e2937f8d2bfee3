#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// Sets channel 1's on-screen name and main-stream resolution on a list of devices, one device
// session each. Only a hidden button of the device list opens it; its captions are fixed texts.
class DlgmModifyConfig final : public QDialog
{
public:
    static constexpr int kTimeoutMs = 5000;

    // deviceUrls: one zoxa address per device, in the order they are changed.
    DlgmModifyConfig(QWidget* parent, const QStringList& deviceUrls);
    ~DlgmModifyConfig() override;

    // What the last modify run did.
    struct RunResult
    {
        int written = 0;      // devices whose name and resolution were written
        int readFailures = 0; // devices skipped because a configuration could not be read
        bool openFailed = false;
    };

    // Runs over the devices ("修改"): stops at the first device that cannot be opened.
    RunResult OnModify();
    // Shows the failure box; tests replace it so that no modal box waits.
    void SetFailureBox(std::function<void(QWidget*, const QString&)> show) { m_failureBox = std::move(show); }

    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* ResolutionBox() const { return m_resolutionBox; }
    QPushButton* ModifyButton() const { return m_modifyButton; }

private:
    void OnNameChanged();
    // One device; false when it could not be opened.
    bool ModifyDevice(const QString& url, RunResult& result);

    QStringList m_deviceUrls;
    QLineEdit* m_nameEdit;
    QComboBox* m_resolutionBox;
    QPushButton* m_modifyButton;
    std::function<void(QWidget*, const QString&)> m_failureBox;
};
