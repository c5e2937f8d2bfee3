/*
 * Builds a grid of PTZ buttons plus a preset row, and turns their use into device calls on the
 * session handed in. Each CPtzButton is given a command code and this dialog as its owner, and
 * PtzControl fills the call's two parameters from the speed or the chosen preset. The set button
 * reads the channel's configuration with GetPtzConfig, appends a preset point built from the combo
 * and the name edit, and writes the preset part back.
 */
#include "CDlgPTZControl.h"

#include "CPtzButton.h"
#include "CZYPtzAdvCfg.h"
#include "CZYPtzPresetPoint.h"
#include "CZYString.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The buttons as the dialog lays them out: caption, command code, grid row and column.
struct PtzButtonSpec
{
    const char* caption;
    int command;
    int row;
    int column;
};

// The direction pad takes columns 0 to 2 and rows 0 to 2, and columns 4 and 5 hold the zoom, focus
// and iris pairs. The preset call shares row 3 with the preset controls. Order matters: index 14
// must stay the preset call, kCallPresetButton.
constexpr std::array<PtzButtonSpec, CDlgPTZControl::kButtonCount> kButtonSpecs{{
    {"上", ZY_PTZ_UP, 0, 1},
    {"下", ZY_PTZ_DOWN, 2, 1},
    {"左", ZY_PTZ_LEFT, 1, 0},
    {"右", ZY_PTZ_RIGHT, 1, 2},
    {"左上", ZY_PTZ_UP_LEFT, 0, 0},
    {"右上", ZY_PTZ_UP_RIGHT, 0, 2},
    {"左下", ZY_PTZ_DOWN_LEFT, 2, 0},
    {"右下", ZY_PTZ_DOWN_RIGHT, 2, 2},
    {"缩放 +", ZY_PTZ_ZOOM_IN, 0, 4},
    {"缩放 -", ZY_PTZ_ZOOM_OUT, 0, 5},
    {"聚焦 +", ZY_PTZ_FOCUS_NEAR, 1, 4},
    {"聚焦 -", ZY_PTZ_FOCUS_FAR, 1, 5},
    {"光圈 +", ZY_PTZ_IRIS_OPEN, 2, 4},
    {"光圈 -", ZY_PTZ_IRIS_CLOSE, 2, 5},
    {"调用", ZY_PTZ_GOTO_PRESET, 3, 4},
}};

constexpr int kMargin = 16;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 32;
constexpr int kGap = 8;
constexpr int kPresetCount = 255;
constexpr int kConfigTimeoutMs = 5000;
// The further values of a new preset point: speed and dwell time 5, tour index 0.
constexpr int kPresetSpeed = 5;
constexpr int kPresetDwell = 5;

} // namespace

CDlgPTZControl::CDlgPTZControl(QWidget* parent, ZYHANDLE session)
    : QDialog(parent), m_session(session), m_presetCombo(new QComboBox(this)),
      m_presetNameEdit(new QLineEdit(this)), m_setPresetButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("CDlgPTZControl"));
    setWindowTitle(QStringLiteral("PTZ"));
    // Cell origins step by button size plus gap: column 5 starts at 16 + 5 × 72 = 376, and row 3
    // at 16 + 3 × 40 = 136.
    const auto cellX = [](int column) { return kMargin + column * (kButtonWidth + kGap); };
    const auto cellY = [](int row) { return kMargin + row * (kButtonHeight + kGap); };
    for (std::size_t i = 0; i < kButtonSpecs.size(); ++i) {
        const PtzButtonSpec& spec = kButtonSpecs[i];
        auto* button = new CPtzButton(this);
        button->setObjectName(QStringLiteral("ptzButton%1").arg(spec.command));
        button->setText(QString::fromUtf8(spec.caption));
        button->SetCommand(spec.command);
        button->SetOwner(this);
        button->setGeometry(cellX(spec.column), cellY(spec.row), kButtonWidth, kButtonHeight);
        m_buttons[i] = button;
    }

    // Preset numbers run from 1 to 255, and each item's data holds its number, which PtzControl
    // and the set button read.
    for (int number = 1; number <= kPresetCount; ++number)
        m_presetCombo->addItem(QString::number(number), number);
    m_presetCombo->setCurrentIndex(0);
    m_presetCombo->setObjectName(QStringLiteral("presetCombo"));
    m_presetNameEdit->setObjectName(QStringLiteral("presetNameEdit"));
    m_setPresetButton->setObjectName(QStringLiteral("setPresetButton"));
    m_setPresetButton->setText(QStringLiteral("设置"));

    const int presetY = cellY(3);
    auto* presetLabel = new QLabel(QStringLiteral("预置点"), this);
    presetLabel->setGeometry(cellX(0), presetY, kButtonWidth, kButtonHeight);
    m_presetCombo->setGeometry(cellX(1), presetY, kButtonWidth, kButtonHeight);
    // The name edit spans columns 2 and 3: 2 × 64 + 8 = 136 pixels wide.
    m_presetNameEdit->setGeometry(cellX(2), presetY, kButtonWidth * 2 + kGap, kButtonHeight);
    m_setPresetButton->setGeometry(cellX(5), presetY, kButtonWidth, kButtonHeight);
    // Width cellX(6) − 8 + 16 = 456 and height 136 + 32 + 16 = 184, which leaves a 16-pixel margin
    // on the right and bottom.
    setFixedSize(cellX(6) - kGap + kMargin, presetY + kButtonHeight + kMargin);

    connect(m_setPresetButton, &QPushButton::clicked, this, [this] { OnBnClickedSetPreset(); });
}

CDlgPTZControl::~CDlgPTZControl() = default;

bool CDlgPTZControl::PtzControl(int command, int stop)
{
    int param1 = 0;
    int param2 = m_speed;
    // Diagonals also carry the speed in param1, and the preset call replaces the speed in param2
    // with the preset number. Every other command sends 0 and the speed.
    switch (command) {
    case ZY_PTZ_UP_LEFT:
    case ZY_PTZ_UP_RIGHT:
    case ZY_PTZ_DOWN_LEFT:
    case ZY_PTZ_DOWN_RIGHT:
        param1 = m_speed;
        break;
    case ZY_PTZ_GOTO_PRESET:
        param2 = m_presetCombo->currentData().toInt();
        break;
    default:
        break;
    }
    return ZYDevicePTZControl(m_session, command, m_channel, param1, param2, 0, stop) == ZY_OK;
}

bool CDlgPTZControl::GetPtzConfig(int type, CZYPtzAdvCfg& config)
{
    // Types 1 and 4 read only the preset part, with flag 1 for type 4 and 0 for type 1; every
    // other type reads the advanced configuration with that type set.
    if (type == 1 || type == 4) {
        config.m_preset.m_nChannel = m_channel;
        config.m_preset.m_nFlag = type == 4 ? 1 : 0;
        return ZYDeviceIoControl(m_session, ZY_CMD_GET_PTZ_PRESET_CFG, nullptr, &config.m_preset,
                                 kConfigTimeoutMs) == ZY_OK;
    }
    config.m_nType = type;
    config.m_nChannel = m_channel;
    return ZYDeviceIoControl(m_session, ZY_CMD_GET_PTZ_ADV_CFG, nullptr, &config, kConfigTimeoutMs) == ZY_OK;
}

void CDlgPTZControl::OnBnClickedSetPreset()
{
    // The tour part of the configuration carries no flag of its own, so the read is of type 2.
    CZYPtzAdvCfg config;
    // A failed read ends the click without any message.
    if (!GetPtzConfig(2, config))
        return;
    CZYPtzPresetPoint point;
    // The combo holds 1 to 255, so masking to one byte never changes the number.
    point.set_preset_num(static_cast<std::uint8_t>(m_presetCombo->currentData().toInt() & 0xFF));
    point.set_speed(kPresetSpeed);
    point.set_dwell_time(kPresetDwell);
    point.set_tour_index(0);
    point.set_preset_name(CZYString(m_presetNameEdit->text().toStdString()));
    CZYPtzPresetPointCfg& presets = config.m_preset;
    presets.m_nChannel = m_channel;
    presets.add_coPreset_info(point);
    // The appended point is the last entry, and it is made the current one. The result of the
    // write that follows is not checked.
    presets.set_cur_index(presets.coPreset_info_size() - 1);
    // The write carries the preset part in the output position, as the device expects.
    ZYDeviceIoControl(m_session, ZY_CMD_SET_PTZ_PRESET, nullptr, &presets, kConfigTimeoutMs);
}
