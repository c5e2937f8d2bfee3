/*
 * Builds a two-mode dialog: general mode ticks language, video standard and resolution and picks
 * values from combos, network mode edits an address, mask and gateway. Each item is a checkbox
 * beside a field; the box enables the field and, on Save, decides whether its value goes into
 * m_result. exec() reruns OnInitDialog before each showing, refilling combos and presets and
 * reapplying the stored mode. Typing an address derives gateway and mask.
 */
#include "CModifyConfigDlg.h"

#include "Tool.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Captions in Item order; the constructor loop pairs caption n with item n.
constexpr std::array<const char*, CModifyConfigDlg::kItemCount> kItemCaptions{
    "语言",         "视频制式",     "输出分辨率",   "音频输入路数",
    "报警输入路数", "报警输出路数", "最大回放路数", "默认回放路数"};

// The position of each name is stored as its combo item data, and so it is the value Save reports.
constexpr std::array<const char*, 22> kLanguages{
    "English",   "简体中文",  "繁體中文", "Italian",  "Spanish",  "Japanese",  "Russian", "FRANCAIS",
    "DEUTSCHER", "Português", "TURKEY",   "Polish",   "ROMANIAN", "HUNGARIAN", "FINNISH", "ESTONIAN",
    "KOREAN",    "فارسی",     "DANSK",    "BULGARIA", "ARABIC",   "HEBREW"};

struct ResolutionEntry
{
    const char* text;
    int value;
};
// Display order differs from value order: Save reports value, so picking 1440*900 yields 5.
constexpr std::array<ResolutionEntry, 5> kResolutions{
    {{"1920*1080", 0}, {"1440*900", 5}, {"1280*1024", 1}, {"1280*720", 2}, {"1024*768", 3}}};

std::uint32_t Ip(const char* dotted)
{
    return Tool::IpToHostOrder(QString::fromLatin1(dotted));
}

} // namespace

CModifyConfigDlg::CModifyConfigDlg(QWidget* parent)
    : QDialog(parent), m_generalRadio(new QRadioButton(QStringLiteral("普通配置"), this)),
      m_networkRadio(new QRadioButton(QStringLiteral("网络配置"), this)),
      m_languageCombo(new QComboBox(this)), m_videoStandardCombo(new QComboBox(this)),
      m_resolutionCombo(new QComboBox(this)), m_networkCheck(new QCheckBox(this)),
      m_addressEdit(new QLineEdit(this)), m_maskEdit(new QLineEdit(this)), m_gatewayEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("CModifyConfigDlg"));
    setWindowTitle(QStringLiteral("配置"));
    // The group makes the two radios exclusive and ties the ids 0 and 1 to the modes SetMode
    // takes.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_generalRadio, 0);
    modes->addButton(m_networkRadio, 1);

    auto* grid = new QGridLayout;
    for (int item = 0; item < kItemCount; ++item) {
        auto* check = new QCheckBox(QString::fromUtf8(kItemCaptions[static_cast<std::size_t>(item)]), this);
        QWidget* field = nullptr;
        if (item == kLanguage)
            field = m_languageCombo;
        else if (item == kVideoStandard)
            field = m_videoStandardCombo;
        else if (item == kResolution)
            field = m_resolutionCombo;
        else
            field = new QLineEdit(this);
        m_itemChecks[static_cast<std::size_t>(item)] = check;
        m_itemFields[static_cast<std::size_t>(item)] = field;
        grid->addWidget(check, item, 0);
        grid->addWidget(field, item, 1);
        connect(check, &QCheckBox::clicked, this, [this, item] { OnItemCheckClicked(item); });
    }
    const std::array<const char*, 3> addressCaptions{"IP地址", "子网掩码", "网关"};
    const std::array<QLineEdit*, 3> addressEdits{m_addressEdit, m_maskEdit, m_gatewayEdit};
    // Rows 0 to 7 hold the items, row 8 the network box, rows 9 to 11 the address, mask and
    // gateway.
    grid->addWidget(m_networkCheck, kItemCount, 0);
    for (std::size_t i = 0; i < addressEdits.size(); ++i) {
        m_addressLabels[i] = new QLabel(QString::fromUtf8(addressCaptions[i]), this);
        grid->addWidget(m_addressLabels[i], kItemCount + 1 + static_cast<int>(i), 0);
        grid->addWidget(addressEdits[i], kItemCount + 1 + static_cast<int>(i), 1);
    }

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_generalRadio);
    modeRow->addWidget(m_networkRadio);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(save);
    buttonRow->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(modeRow);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);

    connect(m_generalRadio, &QRadioButton::clicked, this, [this] { SetMode(0); });
    connect(m_networkRadio, &QRadioButton::clicked, this, [this] { SetMode(1); });
    connect(m_networkCheck, &QCheckBox::clicked, this, [this] { OnNetworkCheckClicked(); });
    // textEdited fires only on user typing, so the presets OnInitDialog writes do not trigger the
    // derivation.
    connect(m_addressEdit, &QLineEdit::textEdited, this, [this] { OnAddressChanged(); });
    connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CModifyConfigDlg::~CModifyConfigDlg() = default;

int CModifyConfigDlg::exec()
{
    // Runs before every showing, so each open starts with fresh combos and address presets while
    // m_mode and the item ticks carry over.
    OnInitDialog();
    return QDialog::exec();
}

void CModifyConfigDlg::OnInitDialog()
{
    m_languageCombo->clear();
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        m_languageCombo->addItem(QString::fromUtf8(kLanguages[i]), static_cast<int>(i));
    // Index 1 is the second language entry, with data 1; the resolution preset below, index 4, is
    // 1024*768 with data 3.
    m_languageCombo->setCurrentIndex(1);
    m_videoStandardCombo->clear();
    m_videoStandardCombo->addItem(QStringLiteral("PAL"), 0);
    m_videoStandardCombo->addItem(QStringLiteral("NTSC"), 1);
    m_videoStandardCombo->setCurrentIndex(0);
    m_resolutionCombo->clear();
    for (const ResolutionEntry& entry : kResolutions)
        m_resolutionCombo->addItem(QString::fromLatin1(entry.text), entry.value);
    m_resolutionCombo->setCurrentIndex(4);
    m_addressEdit->setText(QStringLiteral("192.168.1.10"));
    m_maskEdit->setText(QStringLiteral("255.255.255.0"));
    m_gatewayEdit->setText(QStringLiteral("192.168.1.1"));
    SetMode(m_mode);
}

void CModifyConfigDlg::SetMode(int mode)
{
    m_mode = mode;
    (mode == 0 ? m_generalRadio : m_networkRadio)->setChecked(true);
    const bool general = mode == 0;
    for (int item = 0; item < kItemCount; ++item) {
        const auto i = static_cast<std::size_t>(item);
        // The five count boxes have nothing behind them: they stay off in both modes.
        const bool countItem = item > kResolution;
        // A field is enabled only when general mode, not a count item and its box ticked all hold;
        // as m_itemEnabled starts false, every combo starts disabled.
        m_itemChecks[i]->setEnabled(general && !countItem);
        m_itemFields[i]->setEnabled(general && !countItem && m_itemEnabled[i]);
    }
    m_networkCheck->setEnabled(!general);
    // Entering network mode forces the network box on, so the address fields just enabled are the
    // ones Save will read; leaving the mode does not untick it.
    if (!general) {
        m_networkCheck->setChecked(true);
        m_networkEnabled = true;
    }
    for (QLabel* label : m_addressLabels)
        label->setEnabled(!general);
    for (QLineEdit* edit : {m_addressEdit, m_maskEdit, m_gatewayEdit})
        edit->setEnabled(!general);
}

void CModifyConfigDlg::OnItemCheckClicked(int item)
{
    const auto i = static_cast<std::size_t>(item);
    m_itemEnabled[i] = m_itemChecks[i]->isChecked();
    m_itemFields[i]->setEnabled(m_itemEnabled[i]);
}

void CModifyConfigDlg::OnNetworkCheckClicked()
{
    m_networkEnabled = m_networkCheck->isChecked();
    for (QLineEdit* edit : {m_addressEdit, m_maskEdit, m_gatewayEdit})
        edit->setEnabled(m_networkEnabled);
}

const char* CModifyConfigDlg::PrivateRangeMask(std::uint32_t address)
{
    if (address >= Ip("10.0.0.0") && address <= Ip("10.255.255.254"))
        return "255.0.0.0";
    if (address >= Ip("172.16.0.0") && address <= Ip("172.31.255.254"))
        return "255.255.0.0";
    if (address >= Ip("192.168.0.0") && address <= Ip("192.168.255.254"))
        return "255.255.255.0";
    return "0.0.0.0";
}

void CModifyConfigDlg::OnAddressChanged()
{
    const QString address = m_addressEdit->text().trimmed();
    if (address.isEmpty())
        return;
    m_gatewayEdit->setText(address.left(address.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".1"));
    m_maskEdit->setText(QString::fromLatin1(PrivateRangeMask(Tool::IpToHostOrder(address))));
}

void CModifyConfigDlg::OnSave()
{
    // Reset first so values from an earlier Save do not survive; unticked items keep a fresh
    // result's defaults.
    m_result = ModifyConfigResult();
    // Save reads the ticks, not the mode, so an item ticked in general mode, or the network box
    // ticked in network mode, still counts after switching.
    if (m_itemChecks[kLanguage]->isChecked())
        m_result.language = m_languageCombo->currentData().toInt();
    if (m_itemChecks[kVideoStandard]->isChecked())
        m_result.videoStandard = m_videoStandardCombo->currentData().toInt();
    if (m_itemChecks[kResolution]->isChecked())
        m_result.resolution = static_cast<std::uint8_t>(m_resolutionCombo->currentData().toInt());
    if (m_networkCheck->isChecked()) {
        Tool::WideToAnsi(m_addressEdit->text(), m_result.ip);
        Tool::WideToAnsi(m_maskEdit->text(), m_result.mask);
        Tool::WideToAnsi(m_gatewayEdit->text(), m_result.gateway);
    }
    accept();
}
