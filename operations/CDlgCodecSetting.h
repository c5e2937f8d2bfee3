#pragma once

#include "CZYCodeCfg.h"
#include "CZYSize.h"
#include "CZYUrl.h"
#include "ZYCore.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The video encoding of one channel, read from the first device of a list and written, with the
// user's edits, to every device of the list. The left column edits the main stream (or the alarm
// recording stream), the right one the sub or third stream. After OK the opener reads the
// success and failure counts of the Save walk.
class CDlgCodecSetting final : public QDialog
{
public:
    // Stream numbers of the encoding objects.
    static constexpr int kMainStream = 1;
    static constexpr int kSubStream = 2;
    static constexpr int kThirdStream = 3;
    static constexpr int kAlarmStream = 4;
    static constexpr int kH264 = 7;
    static constexpr int kH265 = 8;
    static constexpr int kTimeoutMs = 5000;

    // The controls of one column; the left one has the H.264+ box, the right one none.
    struct Column
    {
        QComboBox* stream = nullptr;
        QComboBox* compression = nullptr;
        QComboBox* profile = nullptr;
        QCheckBox* video = nullptr;
        QCheckBox* audio = nullptr;
        QComboBox* resolution = nullptr;
        QComboBox* frameRate = nullptr;
        QComboBox* rateControl = nullptr;
        QComboBox* quality = nullptr;
        QComboBox* bitRate = nullptr;
        QLineEdit* iFrameInterval = nullptr;
        QLabel* iFrameRange = nullptr;
        // The size behind each resolution entry (the entry's item data is its index here).
        std::vector<CZYSize> sizes;
    };

    // devices: the opener's list, read only; the first one is the source. Null or empty: the
    // dialog ends with Cancel as it opens.
    CDlgCodecSetting(QWidget* parent, const std::vector<CZYUrl>* devices);
    ~CDlgCodecSetting() override;

    // Opens (texts, load) and runs modally, unless the load already ended the dialog.
    int exec() override;
    void OnInitDialog();
    // Load and Refresh: the source device's channels, keeping the selected channel.
    void LoadDeviceCodec();
    void OnCbnSelchangeChannel();
    void FillMainStream();
    void FillSubStream();
    void FillMainBitrateList();
    void FillSubBitrateList();
    void FillProfileCombo(QComboBox* list, int compression, int stream);
    // Whether the channel's encoding may be set: always for a recorder's local channel, else as
    // the device's picture-show answer says.
    static bool IsChannelCodecEditable(ZYHANDLE session, int channel);
    void OnBnClickedSave();
    void OnLeftCompressionChanged();
    void OnRightCompressionChanged();
    void OnRateControlChanged(Column& column);
    void OnIFrameIntervalLeft(Column& column);
    void OnH264PlusClicked();

    int SuccessCount() const { return m_successCount; }
    int FailureCount() const { return m_failureCount; }
    // True once the dialog has ended (with result()) before or while running.
    bool Ended() const { return m_ended; }

    QComboBox* ChannelList() const { return m_channelList; }
    Column& Left() { return m_left; }
    Column& Right() { return m_right; }
    QCheckBox* H264PlusCheck() const { return m_h264PlusCheck; }
    QLabel* H264PlusLabel() const { return m_h264PlusLabel; }
    QPushButton* SaveButton() const { return m_saveButton; }
    QPushButton* RefreshButton() const { return m_refreshButton; }
    // The configuration object as the dialog holds it (read from the source, edits applied).
    const CZYCodeCfg& Configuration() const { return m_config; }

private:
    void CreateControls();
    void UpdateTexts();
    // Ends with code now, or as exec() starts when the dialog is not running yet.
    void EndDialog(int code);
    // Why the first camera cannot be read, in the login failure texts.
    void ShowLoginFailure(int result);
    // Fills rate control, quality, bit rates and the I-frame interval of a column from stream.
    void FillRateRows(Column& column, int stream, int bitRateStream, int abilityStream);
    void FillFrameRates(Column& column, int stream);
    void FillBitrates(Column& column, int bitRateStream);
    static void FillResolutionList(Column& column, const std::vector<const CZYResolutionType*>& types,
                                   const CZYResolutionType& current);
    // The size of the column's selected resolution; invalid without a selection.
    static CZYSize SelectedSize(const Column& column);
    static int SelectedValue(const QComboBox* list, int fallback);
    static void SelectByValue(QComboBox* list, int value);
    // Applies a column's edits to stream; false when the column has no resolution to write.
    void ApplyRateRows(const Column& column, int stream);
    int LeftStream() const;
    int RightStream() const;
    void SetButtonsEnabled(bool on);

    const std::vector<CZYUrl>* m_devices;
    ZYHANDLE m_session = 0;
    CZYCodeCfg m_config;
    CZYChnCodeCfg* m_channelConfig = nullptr;
    int m_successCount = 0;
    int m_failureCount = 0;
    bool m_running = false;
    bool m_ended = false;

    QComboBox* m_channelList = nullptr;
    Column m_left;
    Column m_right;
    QLabel* m_h264PlusLabel = nullptr;
    QCheckBox* m_h264PlusCheck = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    // Row labels of both columns, by row, and the texts they take.
    std::vector<std::pair<QLabel*, const char*>> m_labels;
    // Controls that nothing shows: two mode lists, the stream-range labels, copy and default.
    std::vector<QWidget*> m_vestigial;
    QComboBox* m_leftModeList = nullptr;
    QComboBox* m_rightModeList = nullptr;
};
