#pragma once

#include "BitrateTables.h"
#include "CDlgPopupBase.h"
#include "CapacityChannelRecord.h"
#include "WindowMessages.h"

#include <QString>
#include <map>
#include <string>

class CxSkinButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The small dialog in which the user describes one row of the capacity calculator: channels,
// video standard, resolution, encoding, frame rate and a bit rate chosen from six values, one
// per quality, derived from the built-in tables. It is a hidden child of the calculator page,
// shown by the page's Add and Modify buttons, and sends the finished row to the page.
class CDlgCapacityChannelInfo final : public CDlgPopupBase, public platform::MessageTarget
{
    Q_OBJECT

public:
    enum class Mode
    {
        Add,
        Modify
    };

    static constexpr int kWidth = 360;
    static constexpr int kHeight = 370;
    static constexpr int kMinChannels = 1;
    static constexpr int kMaxChannels = 1024;
    // The longest id or name of an Encode.ini item, in bytes.
    static constexpr std::size_t kMaxItemBytes = 31;

    // owner: the calculator page, which receives the rows.
    explicit CDlgCapacityChannelInfo(QWidget* owner);
    ~CDlgCapacityChannelInfo() override;

    void SetMode(Mode mode) { m_mode = mode; }
    Mode GetMode() const { return m_mode; }
    // Encode.ini; by default the one in the program's "Config File/Config" folder.
    void SetEncodePath(const std::string& path) { m_encodePath = path; }
    const std::string& EncodePath() const { return m_encodePath; }

    const CapacityChannelRecord& Record() const { return m_record; }
    const std::map<int, QString>& Resolutions() const { return m_resolutions; }
    const GeneratedBitrateTable& GeneratedTable(bool ntsc) const { return ntsc ? m_ntscTable : m_palTable; }

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void LoadResolutions();
    void BuildBitrateOptions();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsNtsc() const;
    int MaxFps() const;
    void ReText();
    void RetextModeTexts();
    void FillQualityList(int selectIndex);
    void FillFrameRateList();
    void FillEncodingList();
    void Regenerate();
    // Ticks the standard; when that changes it, the frame rates and bit rates follow as they
    // do for a click on the radio button.
    void ApplyStandard(bool ntsc);
    void BuildRecord();
    void CloseDialog();

    void OnStandardClicked();
    void OnResolutionChanged();
    void OnBitrateChanged(int index);
    void OnBnClickedOk();
    void OnBnClickedClose();

    Mode m_mode = Mode::Add;
    bool m_firstShow = true;
    bool m_recordBuilt = false;
    std::string m_encodePath;
    CapacityChannelRecord m_record;
    std::map<int, QString> m_resolutions;
    GeneratedBitrateTable m_palTable{};
    GeneratedBitrateTable m_ntscTable{};
    QWidget* m_owner;

    QLabel* m_channelsLabel;
    QLabel* m_standardLabel;
    QLabel* m_resolutionLabel;
    QLabel* m_encodingLabel;
    QLabel* m_frameRateLabel;
    QLabel* m_bitRateLabel;
    QLabel* m_qualityLabel;
    QLineEdit* m_channelsEdit;
    QRadioButton* m_palRadio;
    QRadioButton* m_ntscRadio;
    QComboBox* m_resolutionCombo;
    QComboBox* m_encodingCombo;
    QComboBox* m_frameRateCombo;
    QComboBox* m_bitRateCombo;
    QComboBox* m_qualityCombo;
    CxSkinButton* m_okButton;
};
