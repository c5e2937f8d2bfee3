/*
 * Builds one channel row for the capacity calculator from the user's choices and hands it to the
 * owning page. On the first show it reads resolution names from Encode.ini, fills the frame-rate
 * and encoding lists, generates the bit-rate table for the ticked standard and lists one bit rate
 * per quality. Later changes of standard, resolution, frame rate or encoding redo the later steps
 * of that chain. The quality combo only follows the bit-rate combo. OK and the close button copy
 * the controls into m_record: OK passes its address to the owner, and the next show reuses it to
 * restore the standard.
 */
#include "CDlgCapacityChannelInfo.h"

#include "BitmapResources.h"
#include "CxSkinButton.h"
#include "Folders.h"
#include "Language.h"
#include "ProfileFile.h"
#include "QualityKeys.h"
#include "Tool.h"
#include "UserMessages.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Quality index used when no valid quality is selected; showEvent also preselects it in the
// quality list.
constexpr int kBestQuality = 5;
// Upper bound on the characters ReadProfileString returns for the Resolution value.
constexpr std::size_t kResolutionValueChars = 524288;

// Encoding texts and how much of the H.264 bit rate each needs.
struct EncodingChoice
{
    const char* text;
    // Multiplier applied to the generated table value in BuildBitrateOptions. For example, a table
    // entry of 2048 with H.265+ gives 2048 × 0.375 = 768.
    float factor;
};
constexpr std::array<EncodingChoice, 4> kEncodings = {
    {{"H.264", 1.0f}, {"H.265", 0.5f}, {"H.264+", 0.5f}, {"H.265+", 0.375f}}};

// Cuts a text to at most limit bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string text, std::size_t limit)
{
    // text[limit] exists past this point, because size exceeds limit.
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Walks back over UTF-8 continuation bytes (10xxxxxx) to the lead byte of the cut character,
    // so the whole partial sequence is dropped. For example, with limit 31 and a three-byte
    // character starting at byte 30, end stops at 30 and 30 bytes remain.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
        --end;
    text.resize(end);
    return text;
}

int TextToInt(const QString& text)
{
    // Starts at 0, so 0 is returned unless Tool::TextToInt stores a value. Callers treat 0 as "no
    // number".
    int value = 0;
    Tool::TextToInt(text, value, 10);
    return value;
}

} // namespace

CDlgCapacityChannelInfo::CDlgCapacityChannelInfo(QWidget* owner)
    : CDlgPopupBase(owner), m_encodePath(platform::ProgramFolder() + "Config File/Config/Encode.ini"),
      m_owner(owner), m_channelsLabel(new QLabel(this)), m_standardLabel(new QLabel(this)),
      m_resolutionLabel(new QLabel(this)), m_encodingLabel(new QLabel(this)),
      m_frameRateLabel(new QLabel(this)), m_bitRateLabel(new QLabel(this)), m_qualityLabel(new QLabel(this)),
      m_channelsEdit(new QLineEdit(this)), m_palRadio(new QRadioButton(QStringLiteral("PAL"), this)),
      m_ntscRadio(new QRadioButton(QStringLiteral("NTSC"), this)), m_resolutionCombo(new QComboBox(this)),
      m_encodingCombo(new QComboBox(this)), m_frameRateCombo(new QComboBox(this)),
      m_bitRateCombo(new QComboBox(this)), m_qualityCombo(new QComboBox(this)),
      m_okButton(new CxSkinButton(this))
{
    setObjectName(QStringLiteral("channelInfoDialog"));
    setFixedSize(kWidth, kHeight);

    m_channelsEdit->setObjectName(QStringLiteral("channelsEdit"));
    m_palRadio->setObjectName(QStringLiteral("palRadio"));
    m_ntscRadio->setObjectName(QStringLiteral("ntscRadio"));
    m_resolutionCombo->setObjectName(QStringLiteral("resolutionCombo"));
    m_encodingCombo->setObjectName(QStringLiteral("encodingCombo"));
    m_frameRateCombo->setObjectName(QStringLiteral("frameRateCombo"));
    m_bitRateCombo->setObjectName(QStringLiteral("bitRateCombo"));
    m_qualityCombo->setObjectName(QStringLiteral("qualityCombo"));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    // The quality follows the bit-rate choice; the user picks the bit rate.
    m_qualityCombo->setEnabled(false);

    // Label and control rows below the title band.
    const std::array<QLabel*, 7> labels = {m_channelsLabel, m_standardLabel,  m_resolutionLabel,
                                           m_encodingLabel, m_frameRateLabel, m_bitRateLabel,
                                           m_qualityLabel};
    // The standard row has no single control; the two radio buttons are placed on it below, at the
    // same top (60 + 36).
    const std::array<QWidget*, 7> controls = {m_channelsEdit,  nullptr,          m_resolutionCombo,
                                              m_encodingCombo, m_frameRateCombo, m_bitRateCombo,
                                              m_qualityCombo};
    for (std::size_t row = 0; row < labels.size(); ++row) {
        const int top = 60 + static_cast<int>(row) * 36;
        labels[row]->setGeometry(20, top, 125, 26);
        labels[row]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (controls[row] != nullptr)
            controls[row]->setGeometry(150, top, 185, 26);
    }
    m_palRadio->setGeometry(150, 60 + 36, 80, 26);
    m_ntscRadio->setGeometry(235, 60 + 36, 90, 26);

    m_okButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    m_okButton->setGeometry((kWidth - 112) / 2, kHeight - 50, 112, 32);

    // The close button keeps the row the user has made, without sending it.
    disconnect(CloseButton(), &QAbstractButton::clicked, this, nullptr);
    connect(CloseButton(), &QAbstractButton::clicked, this, [this] { OnBnClickedClose(); });
    connect(m_okButton, &QAbstractButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(m_palRadio, &QAbstractButton::clicked, this, [this] { OnStandardClicked(); });
    connect(m_ntscRadio, &QAbstractButton::clicked, this, [this] { OnStandardClicked(); });
    connect(m_resolutionCombo, &QComboBox::currentIndexChanged, this, [this] { OnResolutionChanged(); });
    connect(m_frameRateCombo, &QComboBox::currentIndexChanged, this, [this] { BuildBitrateOptions(); });
    connect(m_encodingCombo, &QComboBox::currentIndexChanged, this, [this] { BuildBitrateOptions(); });
    connect(m_bitRateCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnBitrateChanged(index); });
    // Every edit of the channel count is clamped to kMinChannels..kMaxChannels.
    connect(m_channelsEdit, &QLineEdit::textChanged, this,
            [this] { Tool::ClampEditNumber(m_channelsEdit, kMinChannels, kMaxChannels); });

    m_channelsEdit->setText(QStringLiteral("1"));
    ReText();
}

CDlgCapacityChannelInfo::~CDlgCapacityChannelInfo() = default;

bool CDlgCapacityChannelInfo::IsNtsc() const
{
    return m_ntscRadio->isChecked();
}

int CDlgCapacityChannelInfo::MaxFps() const
{
    return IsNtsc() ? kNtscMaxFps : kPalMaxFps;
}

platform::LRESULT CDlgCapacityChannelInfo::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message == WM_USER_LANGUAGE) {
        // Returning 1 reports the message as handled; every other message returns 0.
        ReText();
        return 1;
    }
    return 0;
}

void CDlgCapacityChannelInfo::ReText()
{
    m_channelsLabel->setText(CLanguage::Text("ck.Channels"));
    m_standardLabel->setText(CLanguage::Text("ck.Vedio_Standard"));
    m_qualityLabel->setText(CLanguage::Text("ck.Image_Quality"));
    m_resolutionLabel->setText(CLanguage::Text("ck.Resolution"));
    m_encodingLabel->setText(CLanguage::Text("K2193_Encodeformat"));
    m_frameRateLabel->setText(CLanguage::Text("ck.Frame_Rate"));
    m_bitRateLabel->setText(CLanguage::Text("ck.Bit_Rate"));
    RetextModeTexts();
    // Refills the quality names in the new language while keeping the current selection.
    FillQualityList(m_qualityCombo->currentIndex());
}

void CDlgCapacityChannelInfo::RetextModeTexts()
{
    const QString text = CLanguage::Text(m_mode == Mode::Modify ? "tx.Modify_channel" : "tx.Add_channel");
    SetTitle(text);
    m_okButton->SetCaption(text);
    m_okButton->SetToolTipText(text);
}

void CDlgCapacityChannelInfo::FillQualityList(int selectIndex)
{
    // Blocked so that clearing and refilling does not fire index-change handlers.
    const QSignalBlocker blocker(m_qualityCombo);
    m_qualityCombo->clear();
    for (int q = 0; q < static_cast<int>(kQualityKeys.size()); ++q)
        m_qualityCombo->addItem(CLanguage::Text(kQualityKeys[static_cast<std::size_t>(q)]), q);
    m_qualityCombo->setCurrentIndex(selectIndex);
}

void CDlgCapacityChannelInfo::FillFrameRateList()
{
    // An empty or unreadable entry (before the first fill) starts from the PAL maximum.
    int current = TextToInt(m_frameRateCombo->currentText());
    if (current == 0)
        current = kPalMaxFps;
    const int frames = MaxFps();
    const QSignalBlocker blocker(m_frameRateCombo);
    m_frameRateCombo->clear();
    for (int f = 1; f <= frames; ++f)
        m_frameRateCombo->addItem(QString::number(f));
    // A rate above the new standard's maximum falls to that maximum; entry f sits at index f − 1.
    m_frameRateCombo->setCurrentIndex(std::clamp(current, 1, frames) - 1);
}

void CDlgCapacityChannelInfo::FillEncodingList()
{
    // Keeps the previous choice across refills; -1 (empty list) becomes the first encoding.
    const int selected = std::max(m_encodingCombo->currentIndex(), 0);
    const QSignalBlocker blocker(m_encodingCombo);
    m_encodingCombo->clear();
    for (std::size_t i = 0; i < kEncodings.size(); ++i)
        m_encodingCombo->addItem(QString::fromLatin1(kEncodings[i].text), static_cast<int>(i));
    m_encodingCombo->setCurrentIndex(selected);
}

void CDlgCapacityChannelInfo::LoadResolutions()
{
    const std::string value =
        platform::ReadProfileString(m_encodePath, "ENCODE", "Resolution", "", kResolutionValueChars);
    // Items "id,name" separated by "|", with or without a closing "|".
    const auto insertName = [this](bool haveId, int id, const std::string& name) {
        // An item without its id has no row to name.
        if (haveId)
            m_resolutions.emplace(id, QString::fromUtf8(CutUtf8(name, kMaxItemBytes)));
    };
    std::size_t start = 0;
    int id = 0;
    bool haveId = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ',') {
            // The id text is cut to kMaxItemBytes before strtol; a non-numeric id reads as 0.
            const std::string idText = value.substr(start, std::min(i - start, kMaxItemBytes));
            // A second comma inside one item replaces the id with the number read from the text
            // before it.
            id = static_cast<int>(std::strtol(idText.c_str(), nullptr, 10));
            haveId = true;
            start = i + 1;
        } else if (value[i] == '|') {
            insertName(haveId, id, value.substr(start, i - start));
            haveId = false;
            start = i + 1;
        }
    }
    // Handles a last item without a closing "|".
    if (start < value.size())
        insertName(haveId, id, value.substr(start));

    // Entries from earlier loads stay in m_resolutions, and emplace ignores a repeated id, so the
    // first name read for an id wins.
    const QSignalBlocker blocker(m_resolutionCombo);
    m_resolutionCombo->clear();
    for (const auto& [resolutionId, name] : m_resolutions)
        m_resolutionCombo->addItem(name, resolutionId);
    // The map is sorted by id, so the highest id is preselected; an empty value leaves the combo
    // empty at index -1.
    m_resolutionCombo->setCurrentIndex(m_resolutionCombo->count() - 1);
}

void CDlgCapacityChannelInfo::Regenerate()
{
    int id = -1;
    if (m_resolutionCombo->currentIndex() >= 0)
        id = m_resolutionCombo->currentData().toInt();
    // An id outside the table's range falls back to the smallest loaded id, or -1 when nothing was
    // loaded.
    if (id < 0 || id >= kBitrateResolutionCount)
        id = m_resolutions.empty() ? -1 : m_resolutions.begin()->first;
    // Only the table of the ticked standard is regenerated. The other keeps its last contents
    // until that standard is chosen again.
    if (IsNtsc())
        GenerateBitrateTable(m_ntscTable, true, id);
    else
        GenerateBitrateTable(m_palTable, false, id);
}

void CDlgCapacityChannelInfo::BuildBitrateOptions()
{
    int quality = kBestQuality;
    if (m_qualityCombo->currentIndex() >= 0) {
        quality = m_qualityCombo->currentData().toInt();
        // Quality data outside 0..6 is treated as the best quality.
        if (quality < 0 || quality > 6)
            quality = kBestQuality;
    }
    // The list only offers 1 to the standard's highest rate; anything else reads the nearest row.
    const int fps = std::clamp(TextToInt(m_frameRateCombo->currentText()), 1, MaxFps());
    const int encoding =
        std::clamp(m_encodingCombo->currentIndex(), 0, static_cast<int>(kEncodings.size()) - 1);
    const float factor = kEncodings[static_cast<std::size_t>(encoding)].factor;
    const GeneratedBitrateTable& table = IsNtsc() ? m_ntscTable : m_palTable;

    const QSignalBlocker blocker(m_bitRateCombo);
    m_bitRateCombo->clear();
    for (int q = 0; q < kBitrateQualityCount; ++q) {
        // Row q is the quality, column fps − 1 the frame rate. The scaled value is truncated, not
        // rounded, so 767.9 is listed as 767.
        const float value =
            static_cast<float>(table[static_cast<std::size_t>(q)][static_cast<std::size_t>(fps - 1)]) *
            factor;
        // The item data is the quality index, which OnBitrateChanged uses to select the matching
        // quality.
        m_bitRateCombo->addItem(QString::number(static_cast<long long>(std::trunc(value))), q);
    }
    // Reselects the bit rate for the current quality; a quality past the list end leaves nothing
    // selected.
    m_bitRateCombo->setCurrentIndex(quality < m_bitRateCombo->count() ? quality : -1);
}

void CDlgCapacityChannelInfo::ApplyStandard(bool ntsc)
{
    // Skips the rebuild when the wanted standard is already ticked. With neither radio checked,
    // IsNtsc is false but the check fails, so PAL still gets ticked and built.
    if (ntsc == IsNtsc() && (m_palRadio->isChecked() || m_ntscRadio->isChecked()))
        return;
    (ntsc ? m_ntscRadio : m_palRadio)->setChecked(true);
    FillFrameRateList();
    Regenerate();
    BuildBitrateOptions();
}

void CDlgCapacityChannelInfo::showEvent(QShowEvent* event)
{
    // Only shows requested by the program run this; shows from the window system, such as
    // restoring from minimised, keep the user's current choices.
    if (!event->spontaneous()) {
        if (m_firstShow) {
            m_firstShow = false;
            // PAL must be ticked before the lists are filled, since MaxFps and Regenerate read the
            // standard.
            m_palRadio->setChecked(true);
            LoadResolutions();
            FillFrameRateList();
            FillEncodingList();
            Regenerate();
            BuildBitrateOptions();
        }
        // Each show resets the quality to the best one.
        FillQualityList(kBestQuality);
        RetextModeTexts();
        if (m_mode == Mode::Modify) {
            // Restores the channel count and standard from the last record this dialog built, not
            // from the page.
            m_channelsEdit->setText(QString::number(m_record.channels));
            if (m_recordBuilt)
                ApplyStandard(m_record.standard != "PAL");
            FillFrameRateList();
            FillEncodingList();
        } else {
            m_channelsEdit->setText(QStringLiteral("1"));
            // After an earlier row, Add starts from that row's standard but with one channel.
            if (m_recordBuilt)
                ApplyStandard(m_record.standard != "PAL");
        }
        // Quality 5 is shown, so the bit rate offered is quality 5's as well.
        BuildBitrateOptions();
    }
    CDlgPopupBase::showEvent(event);
}

void CDlgCapacityChannelInfo::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        event->accept();
        // Escape closes through reject without building a record, unlike the close button.
        reject();
        return;
    }
    CDlgPopupBase::keyPressEvent(event);
}

void CDlgCapacityChannelInfo::OnStandardClicked()
{
    FillFrameRateList();
    Regenerate();
    BuildBitrateOptions();
}

void CDlgCapacityChannelInfo::OnResolutionChanged()
{
    Regenerate();
    BuildBitrateOptions();
}

void CDlgCapacityChannelInfo::OnBitrateChanged(int index)
{
    // Selects the quality at the same index as the chosen bit rate. Signals are blocked so the
    // quality change does not call back into the bit-rate list.
    if (index >= 0 && index < m_qualityCombo->count()) {
        const QSignalBlocker blocker(m_qualityCombo);
        m_qualityCombo->setCurrentIndex(index);
    }
}

void CDlgCapacityChannelInfo::BuildRecord()
{
    m_record.channels = TextToInt(m_channelsEdit->text());
    m_record.standard = m_palRadio->isChecked() ? "PAL" : "NTSC";
    Tool::WideToUtf8(m_encodingCombo->currentText(), m_record.encodeFormat);
    int qualityIndex = m_qualityCombo->currentIndex();
    // An out-of-range selection reads the best quality's item data instead.
    if (qualityIndex < 0 || qualityIndex > 6)
        qualityIndex = kBestQuality;
    m_record.quality = m_qualityCombo->itemData(qualityIndex).toInt();
    Tool::WideToUtf8(m_resolutionCombo->currentText(), m_record.resolution);
    m_record.fps = TextToInt(m_frameRateCombo->currentText());
    // Stores the truncated number shown in the bit-rate list, not the unscaled table value.
    m_record.bitRate = TextToInt(m_bitRateCombo->currentText());
    m_recordBuilt = true;
}

void CDlgCapacityChannelInfo::CloseDialog()
{
    if (m_owner != nullptr)
        m_owner->window()->setEnabled(true);
    hide();
}

void CDlgCapacityChannelInfo::OnBnClickedOk()
{
    BuildRecord();
    // The owner receives the address of m_record, which stays owned by this dialog and is
    // overwritten by the next BuildRecord.
    const auto record = reinterpret_cast<platform::WPARAM>(&m_record);
    if (m_mode == Mode::Add) {
        // The dialog stays open so that several rows can be added in turn.
        platform::SendMessage(m_owner, WM_USER_CAPACITY_ADD_CHANNEL, record, 0);
        return;
    }
    // In Modify mode the dialog is hidden before the owner receives the row.
    CloseDialog();
    platform::SendMessage(m_owner, WM_USER_CAPACITY_MODIFY_CHANNEL, record, 0);
}

void CDlgCapacityChannelInfo::OnBnClickedClose()
{
    // The row is kept for the next show but is not sent to the owner.
    BuildRecord();
    CloseDialog();
}

void CDlgCapacityChannelInfo::reject()
{
    // Hides the dialog through CloseDialog, so the owner's window is re-enabled on every way out.
    CloseDialog();
}
