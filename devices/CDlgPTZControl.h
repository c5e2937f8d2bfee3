#pragma once

#include "PtzCommandTarget.h"
#include "ZYCore.h"

#include <QDialog>
#include <array>

class CPtzButton;
class CZYPtzAdvCfg;
class QComboBox;
class QLineEdit;
class QPushButton;

// Pan, tilt, zoom, focus and iris of one camera while a button is held, the call of a preset and
// the storing of a new preset. The opener hands in an open device session.
class CDlgPTZControl final : public QDialog, public PtzCommandTarget
{
public:
    static constexpr int kButtonCount = 15;
    static constexpr int kDefaultSpeed = 5;
    // Index in Buttons() of the preset call, the only button whose second parameter is not the
    // speed.
    static constexpr int kCallPresetButton = 14;

    CDlgPTZControl(QWidget* parent, ZYHANDLE session);
    ~CDlgPTZControl() override;

    // Sends the movement of command (start with stop = 0, end with stop = 1); true when the
    // device accepted it.
    bool PtzControl(int command, int stop) override;
    // The set button: stores the chosen preset number under the name of the name edit.
    void OnBnClickedSetPreset();
    // Reads the PTZ configuration of the channel: types 2 and 3 the advanced part, 1 and 4 the
    // preset part. True when the device answered.
    bool GetPtzConfig(int type, CZYPtzAdvCfg& config);

    int Speed() const { return m_speed; }
    int Channel() const { return m_channel; }
    CPtzButton* Button(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }
    QComboBox* PresetCombo() const { return m_presetCombo; }
    QLineEdit* PresetNameEdit() const { return m_presetNameEdit; }
    QPushButton* SetPresetButton() const { return m_setPresetButton; }

private:
    ZYHANDLE m_session;
    int m_channel = 0;
    int m_speed = kDefaultSpeed;
    std::array<CPtzButton*, kButtonCount> m_buttons{};
    QComboBox* m_presetCombo;
    QLineEdit* m_presetNameEdit;
    QPushButton* m_setPresetButton;
};
