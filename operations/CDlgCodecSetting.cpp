/*
 * Edits the codec settings of one channel. The left column shows the main or alarm stream and the
 * right column shows the sub or third stream. exec runs OnInitDialog, which sets the captions,
 * hides the H.264+ row and calls LoadDeviceCodec. LoadDeviceCodec opens m_session to the first
 * device and lists its channels. OnCbnSelchangeChannel then reads the chosen channel into
 * m_config, points m_channelConfig at that channel's entry, and fills the left column before the
 * right, because the right column's sizes depend on the left's. Save writes the edited values into
 * m_channelConfig and sends m_config to every device in the list, counting successes and failures.
 */
#include "CDlgCodecSetting.h"

#include "BidiText.h"
#include "CDlgTip.h"
#include "CZYCommon.h"
#include "CZYDeviceInfo.h"
#include "CZYFishEyeChnShow.h"
#include "CZYResolutionType.h"
#include "CZYStreamAbility.h"
#include "CZYStreamSupportReType.h"
#include "DialogUnits.h"
#include "Language.h"
#include "LoginFailure.h"
#include "LineBreaks.h"
#include "TextDirectionStyle.h"
#include "Tool.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>

namespace {

// Every rectangle below is in dialog units and is turned into pixels against these base units by
// DialogUnits::ToPixels.
constexpr DialogUnits::BaseUnits kUnits = DialogUnits::kShellDlg8;
constexpr int kWidthUnits = 525;
constexpr int kHeightUnits = 345;
// Column positions. Label width is the control x minus kLabelGap minus the label x: 112-3-37 = 72
// units on the left and 387-3-323 = 61 on the right.
constexpr int kLeftLabelX = 37;
constexpr int kLeftControlX = 112;
constexpr int kRightLabelX = 323;
constexpr int kRightControlX = 387;
// A label ends this many units before its column's controls, so that no text runs under them.
constexpr int kLabelGap = 3;
// Controls that share a row (video and audio, interval and range) each take half of this, 55
// units.
constexpr int kControlWidth = 110;
// Row r sits at y = 12 + r*23; for example the resolution row (5) sits at 12 + 115 = 127.
constexpr int kFirstRowY = 12;
constexpr int kRowStep = 23;
constexpr int kRowHeight = 14;
// A label starts 4 units above its row and is 14 + 8 = 22 units tall, so two wrapped lines stay
// centred on the row and stay clear of the next row 23 units down.
constexpr int kLabelOverhang = 4;
// The quality list and the bit-rate list both get one entry for each quality 0..5, so the same
// index means the same quality in both lists.
constexpr int kQualityCount = 6;
// The range the I-frame interval label shows when the device's own is empty.
constexpr int kDefaultMinGop = 10;
constexpr int kDefaultMaxGop = 100;

// The order gives both a row's vertical slot and its index into kRowKeys. kRowCount sizes that
// table.
enum Row
{
    kChannelRow,
    kStreamRow,
    kCompressionRow,
    kProfileRow,
    kVideoAudioRow,
    kResolutionRow,
    kFrameRateRow,
    kRateControlRow,
    kQualityRow,
    kBitRateRow,
    kIFrameRow,
    kH264PlusRow,
    kRowCount
};

// Language keys of the row captions, in Row order, looked up through CLanguage::Text.
constexpr const char* kRowKeys[kRowCount] = {
    "strTongdao", "strMaLiuLeiXing", "codeCodeMode", "encode.complex",     "codeVAEnable",   "Resolution0",
    "codeFPS",    "codeBRCtl",       "strHuazhi",    "codeBitStreamValue", "codeIFrameSpan", "H264+/H265+"};

// Quality captions for quality values 0..5 in order; index q is also the quality passed to
// GetStreamBitRateValue.
constexpr const char* kQualityKeys[kQualityCount] = {"strZuicha", "strYiban",  "strPutong",
                                                     "strHao",    "strHenhao", "strZuihao"};

// The pixel rectangle of a control at column x on a row. For example, kBitRateRow (9) at
// kLeftControlX gives units (112, 219, width, 14).
QRect Cell(int x, int row, int width)
{
    return DialogUnits::ToPixels(QRect(x, kFirstRowY + row * kRowStep, width, kRowHeight), kUnits);
}

// The compression values that count as H.264; FillProfileCombo checks 23, 7 and 24 as the
// Baseline, Main and High profile types. They all select the single H.264 entry of a compression
// list.
bool IsH264(int compression)
{
    return compression == 7 || compression == 23 || compression == 24;
}

// Watches an edit for the loss of focus.
class FocusOutFilter final : public QObject
{
public:
    // Its parent is the watched edit, so Qt deletes the filter together with the edit.
    FocusOutFilter(QObject* parent, std::function<void()> onFocusOut)
        : QObject(parent), m_onFocusOut(std::move(onFocusOut))
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The callback runs on every focus loss. The base result (false) lets the edit still
        // handle the event itself.
        if (event->type() == QEvent::FocusOut)
            m_onFocusOut();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocusOut;
};

} // namespace

// Only the pointer to the device list is kept, so the list must outlive the dialog. Nothing is
// read from a device until exec.
CDlgCodecSetting::CDlgCodecSetting(QWidget* parent, const std::vector<CZYUrl>* devices)
    : QDialog(parent), m_devices(devices)
{
    setObjectName(QStringLiteral("CDlgCodecSetting"));
    CreateControls();
}

CDlgCodecSetting::~CDlgCodecSetting() = default;

void CDlgCodecSetting::CreateControls()
{
    const QRect client = DialogUnits::ToPixels(QRect(0, 0, kWidthUnits, kHeightUnits), kUnits);
    setFixedSize(client.size());

    // Each label is registered with its key in m_labels so that UpdateTexts can set the text
    // later. Most labels keep no other pointer.
    const auto label = [this](int x, int row, const char* key) {
        auto* widget = new QLabel(this);
        // Two lines where a translation is long ("I-Frame Interval(100ms)").
        widget->setWordWrap(true);
        widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Any x other than kLeftLabelX is taken as the right column.
        const int controlX = x == kLeftLabelX ? kLeftControlX : kRightControlX;
        widget->setGeometry(
            DialogUnits::ToPixels(QRect(x, kFirstRowY + row * kRowStep - kLabelOverhang,
                                        controlX - kLabelGap - x, kRowHeight + 2 * kLabelOverhang),
                                  kUnits));
        m_labels.emplace_back(widget, key);
        return widget;
    };
    const auto combo = [this](int x, int row, const QString& name) {
        auto* list = new QComboBox(this);
        list->setObjectName(name);
        list->setGeometry(Cell(x, row, kControlWidth));
        return list;
    };
    // Rows before the H.264+ row get a left label, and a right label too except on the channel
    // row, which has only the channel list. The H.264+ label is made separately because its
    // pointer is kept for hiding and showing.
    for (int row = 0; row < kH264PlusRow; ++row) {
        label(kLeftLabelX, row, kRowKeys[row]);
        if (row != kChannelRow)
            label(kRightLabelX, row, kRowKeys[row]);
    }
    m_h264PlusLabel = label(kLeftLabelX, kH264PlusRow, kRowKeys[kH264PlusRow]);

    m_channelList = combo(kLeftControlX, kChannelRow, QStringLiteral("channelList"));
    // Builds the same set of controls for one column at x. Object names are prefixed with the
    // side, for example "leftStreamList" or "rightIFrameEdit".
    const auto column = [&](Column& c, int x, const char* side) {
        const auto name = [side](const char* what) -> QString { return QLatin1String(side) + QLatin1String(what); };
        c.stream = combo(x, kStreamRow, name("StreamList"));
        c.compression = combo(x, kCompressionRow, name("CompressionList"));
        c.profile = combo(x, kProfileRow, name("ProfileList"));
        c.video = new QCheckBox(this);
        c.video->setGeometry(Cell(x, kVideoAudioRow, kControlWidth / 2));
        c.audio = new QCheckBox(this);
        // The audio check starts half a control width (55 units) after the video check.
        c.audio->setGeometry(Cell(x + kControlWidth / 2, kVideoAudioRow, kControlWidth / 2));
        c.resolution = combo(x, kResolutionRow, name("ResolutionList"));
        c.frameRate = combo(x, kFrameRateRow, name("FrameRateList"));
        c.rateControl = combo(x, kRateControlRow, name("RateControlList"));
        c.quality = combo(x, kQualityRow, name("QualityList"));
        c.bitRate = combo(x, kBitRateRow, name("BitRateList"));
        c.iFrameInterval = new QLineEdit(this);
        c.iFrameInterval->setObjectName(name("IFrameEdit"));
        c.iFrameInterval->setGeometry(Cell(x, kIFrameRow, kControlWidth / 2));
        c.iFrameRange = new QLabel(this);
        TextDirectionStyle::KeepBesideLeftNeighbour(c.iFrameRange);
        // The range label begins 4 units past the half-width edit, at x + 59.
        c.iFrameRange->setGeometry(Cell(x + kControlWidth / 2 + 4, kIFrameRow, kControlWidth / 2));
    };
    column(m_left, kLeftControlX, "left");
    column(m_right, kRightControlX, "right");
    m_h264PlusCheck = new QCheckBox(this);
    m_h264PlusCheck->setObjectName(QStringLiteral("h264PlusCheck"));
    // The check is 20 units wide and stands in the left control column.
    m_h264PlusCheck->setGeometry(Cell(kLeftControlX, kH264PlusRow, 20));

    // Nothing shows or handles these; they stand where the layout keeps them.
    m_leftModeList = new QComboBox(this);
    m_rightModeList = new QComboBox(this);
    auto* copyButton = new QPushButton(this);
    auto* defaultButton = new QPushButton(this);
    // UpdateTexts and the two casts below rely on this order: entries 2 and 3 are the first two
    // labels.
    m_vestigial = {m_leftModeList,   m_rightModeList,  new QLabel(this), new QLabel(this),
                   new QLabel(this), new QLabel(this), copyButton,       defaultButton};
    m_labels.emplace_back(static_cast<QLabel*>(m_vestigial[2]), "K3025_Stream_Range");
    m_labels.emplace_back(static_cast<QLabel*>(m_vestigial[3]), "K3025_Stream_Range");
    for (QWidget* widget : m_vestigial)
        widget->hide();

    m_saveButton = new QPushButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    // Save sits at (385, 319) and Refresh at (453, 319), both 60x16 units, so Refresh ends 12
    // units from the right edge.
    m_saveButton->setGeometry(
        DialogUnits::ToPixels(QRect(kWidthUnits - 140, kHeightUnits - 26, 60, 16), kUnits));
    m_refreshButton = new QPushButton(this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setGeometry(
        DialogUnits::ToPixels(QRect(kWidthUnits - 72, kHeightUnits - 26, 60, 16), kUnits));

    // QComboBox::activated is emitted only for a choice the user makes, not for setCurrentIndex.
    // So the fill methods below do not re-trigger these handlers, and they call the follow-up work
    // themselves.
    const auto activated = [this](QComboBox* list, auto handler) {
        connect(list, &QComboBox::activated, this, handler);
    };
    // Choosing another channel re-reads that channel's configuration from the device.
    activated(m_channelList, [this] { OnCbnSelchangeChannel(); });
    activated(m_left.stream, [this] { FillMainStream(); });
    activated(m_right.stream, [this] { FillSubStream(); });
    activated(m_left.compression, [this] { OnLeftCompressionChanged(); });
    activated(m_right.compression, [this] { OnRightCompressionChanged(); });
    // The bit rates offered depend on the selected size and frame rate, so changing either refills
    // the bit-rate list.
    activated(m_left.resolution, [this] { FillMainBitrateList(); });
    activated(m_left.frameRate, [this] { FillMainBitrateList(); });
    activated(m_right.resolution, [this] { FillSubBitrateList(); });
    activated(m_right.frameRate, [this] { FillSubBitrateList(); });
    // The lambdas capture a pointer to a member column, which lives as long as the dialog.
    for (Column* c : {&m_left, &m_right}) {
        activated(c->rateControl, [this, c] { OnRateControlChanged(*c); });
        // The bit-rate and quality lists are kept on the same index, since FillBitrates adds one
        // bit rate for each quality in quality order.
        activated(c->bitRate, [c] { c->quality->setCurrentIndex(c->bitRate->currentIndex()); });
        activated(c->quality, [c] { c->bitRate->setCurrentIndex(c->quality->currentIndex()); });
        // The interval is clamped to its shown range when the user leaves the edit.
        c->iFrameInterval->installEventFilter(
            new FocusOutFilter(c->iFrameInterval, [this, c] { OnIFrameIntervalLeft(*c); }));
    }
    // clicked is emitted only for a user click, so FillMainStream calls OnH264PlusClicked itself
    // after it sets the check.
    connect(m_h264PlusCheck, &QCheckBox::clicked, this, [this] { OnH264PlusClicked(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { OnBnClickedSave(); });
    // Refresh runs the whole load again, including opening a new session to the first device.
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { LoadDeviceCodec(); });
}

void CDlgCodecSetting::UpdateTexts()
{
    setWindowTitle(CLanguage::Text("ck.ModifyCodec"));
    for (const auto& [widget, key] : m_labels) {
        QString text = CLanguage::Text(key);
        // A zero-width space lets the unit go to the second line when the term fills the first.
        if (std::string_view(key) == "codeIFrameSpan")
            text += QStringLiteral("\u200B(100ms)");
        // A caption that wraps breaks between its words, never inside its unit.
        widget->setText(LineBreaks::KeepGroupsWhole(text));
    }
    for (Column* c : {&m_left, &m_right}) {
        c->video->setText(CLanguage::Text("strShipin"));
        c->audio->setText(CLanguage::Text("strAudio"));
    }
    // The mode list is hidden; it only holds these two entries.
    m_leftModeList->addItem(CLanguage::Text("K3106_General_Mode"));
    m_leftModeList->addItem(CLanguage::Text("K3107_Custom_Mode"));
    m_saveButton->setText(CLanguage::Text("Save"));
    m_refreshButton->setText(CLanguage::Text("strShuaxin"));
}

// OnInitDialog can end the dialog before it is shown (no device, or the open or read failed). In
// that case the stored result is returned without entering the modal loop. m_running tells
// EndDialog whether a loop is running for done to stop.
int CDlgCodecSetting::exec()
{
    OnInitDialog();
    if (m_ended)
        return result();
    m_running = true;
    const int code = QDialog::exec();
    m_running = false;
    return code;
}

void CDlgCodecSetting::OnInitDialog()
{
    UpdateTexts();
    m_h264PlusLabel->hide();
    m_h264PlusCheck->hide();
    LoadDeviceCodec();
}

// Records the result even before exec's loop starts; exec then checks m_ended and skips the loop.
void CDlgCodecSetting::EndDialog(int code)
{
    m_ended = true;
    setResult(code);
    if (m_running || isVisible())
        done(code);
}

// The failure is described with the first device's host and credentials, because that is the
// device LoadDeviceCodec opens. Callers run only after the list was found non-empty.
void CDlgCodecSetting::ShowLoginFailure(int result)
{
    const CZYUrl& first = m_devices->front();
    const LoginFailure::Credentials used{first.GetHost(), first.GetUser(), first.GetPassword()};
    CDlgTip::ShowMessage(this, LoginFailure::Text(LoginFailure::ErrorOfSessionResult(result, true, used)),
                         CDlgTip::kStyleInformation);
}

void CDlgCodecSetting::LoadDeviceCodec()
{
    // With no device to read, the dialog is rejected before it ever shows.
    if (m_devices == nullptr || m_devices->empty()) {
        EndDialog(QDialog::Rejected);
        return;
    }
    ZYHANDLE session = 0;
    // Only the first device is read; the others are opened only when Save writes.
    const int opened = ZYDeviceOpen(&session, m_devices->front(), 0, nullptr);
    if (opened != ZY_OK) {
        ShowLoginFailure(opened);
        EndDialog(QDialog::Rejected);
        return;
    }
    m_session = session;
    // The current channel survives a refresh. For example, index 2 stays selected when the device
    // still has at least 3 channels; otherwise the first channel is chosen. No selection (-1)
    // counts as 0.
    const int remembered = std::max(m_channelList->currentIndex(), 0);
    m_channelList->clear();
    // A failed read leaves the counts at 0: an empty channel list.
    CZYDeviceInfo info;
    ZYDeviceIoControl(m_session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, kTimeoutMs);
    for (int i = 0; i < info.ChannelCount(); ++i) {
        // Digital channels show their 1-based number joined to the network-channel caption; others
        // show the number alone. Item data is the 0-based index.
        const QString text = info.IsDigitChannel(i)
                                 ? BidiText::Join(QString::number(i + 1), QStringLiteral("_"),
                                                  CLanguage::Text("info_chtype.net"))
                                 : QString::number(i + 1);
        m_channelList->addItem(text, i);
    }
    if (m_channelList->count() > 0) {
        m_channelList->setCurrentIndex(remembered < m_channelList->count() ? remembered : 0);
        // setCurrentIndex does not emit activated, so the channel is read here explicitly.
        OnCbnSelchangeChannel();
    }
}

void CDlgCodecSetting::OnCbnSelchangeChannel()
{
    const int channel = std::max(m_channelList->currentIndex(), 0);
    // The old entries and pointer are dropped first. After a failed or invalid read,
    // m_channelConfig stays null, so the handlers and Save see that nothing was read.
    m_config.RemoveAllChnCodeCfg();
    m_config.m_nChannel = channel;
    m_channelConfig = nullptr;
    const int read = ZYDeviceIoControl(m_session, ZY_CMD_GET_CODEC_CFG, nullptr, &m_config, kTimeoutMs);
    if (read != ZY_OK) {
        ShowLoginFailure(read);
        EndDialog(QDialog::Rejected);
        return;
    }
    // An invalid reply leaves the columns as they were, while m_channelConfig stays null.
    if (m_config.m_nValid != 1)
        return;
    // Every later fill, handler and Save works on this entry inside m_config. It is reset to null
    // before each new read.
    m_channelConfig = m_config.GetChnCodeCfg(channel);
    if (m_channelConfig == nullptr)
        return;

    m_left.stream->clear();
    // Item data is the stream value. The main stream is always entry 0; the alarm stream, when
    // supported, is entry 1, and Save relies on that order.
    m_left.stream->addItem(CLanguage::Text("MainStream"), kMainStream);
    if (m_channelConfig->GetIsSupportOtherStream(kAlarmStream))
        m_left.stream->addItem(CLanguage::Text("C_Rec_Alarm"), kAlarmStream);
    m_left.stream->setCurrentIndex(0);

    // The third stream follows the sub-stream; a channel without a sub-stream shows it first.
    m_right.stream->clear();
    if (m_channelConfig->GetIsSupportOtherStream(kSubStream))
        m_right.stream->addItem(CLanguage::Text("SubStream"), kSubStream);
    if (m_channelConfig->GetIsSupportOtherStream(kThirdStream))
        m_right.stream->addItem(CLanguage::Text("strThirdStream"), kThirdStream);
    // With neither stream supported, the list has no selection, RightStream returns 0 and
    // FillSubStream empties the column.
    m_right.stream->setCurrentIndex(m_right.stream->count() > 0 ? 0 : -1);
    m_right.rateControl->setEnabled(m_right.stream->count() > 0);

    // The order matters: FillSubStream reads the left column's selected size.
    FillMainStream();
    FillSubStream();
    // Save and Refresh are enabled only when IsChannelCodecEditable allows this channel.
    SetButtonsEnabled(IsChannelCodecEditable(m_session, channel));
}

void CDlgCodecSetting::SetButtonsEnabled(bool on)
{
    m_saveButton->setEnabled(on);
    m_refreshButton->setEnabled(on);
}

// The item data of the current entry, or fallback when the list has no selection. For example,
// entries with data 5 and 6 and index 1 give 6; a cleared list gives fallback.
int CDlgCodecSetting::SelectedValue(const QComboBox* list, int fallback)
{
    return list->currentIndex() >= 0 ? list->currentData().toInt() : fallback;
}

// When no entry holds value, findData gives -1 and the list shows no selection. Save then leaves
// that field as the device has it.
void CDlgCodecSetting::SelectByValue(QComboBox* list, int value)
{
    list->setCurrentIndex(list->findData(value));
}

// 0 when nothing is selected, which the fill methods take as no stream.
int CDlgCodecSetting::LeftStream() const
{
    return SelectedValue(m_left.stream, 0);
}

int CDlgCodecSetting::RightStream() const
{
    return SelectedValue(m_right.stream, 0);
}

// The item data is an index into column.sizes, not the combo index. Having no selection or an
// index outside sizes gives a default-constructed CZYSize.
CZYSize CDlgCodecSetting::SelectedSize(const Column& column)
{
    const int index = column.resolution->currentIndex();
    if (index < 0)
        return {};
    const int sizeIndex = column.resolution->currentData().toInt();
    if (sizeIndex < 0 || static_cast<std::size_t>(sizeIndex) >= column.sizes.size())
        return {};
    return column.sizes[static_cast<std::size_t>(sizeIndex)];
}

// column.sizes and the combo are filled in step, each item holding its index into sizes. The
// device's current resolution is matched by its encode-resolution code rather than exact size, and
// the first match wins. With no match, or with no types, the list has no selection and the callers
// stop filling the column.
void CDlgCodecSetting::FillResolutionList(Column& column, const std::vector<const CZYResolutionType*>& types,
                                          const CZYResolutionType& current)
{
    column.resolution->clear();
    column.sizes.clear();
    for (const CZYResolutionType* type : types) {
        const CZYSize& size = type->GetZYSize();
        column.sizes.push_back(size);
        column.resolution->addItem(QStringLiteral("%1x%2").arg(size.m_nWidth).arg(size.m_nHeight),
                                   static_cast<int>(column.sizes.size() - 1));
    }
    int selected = -1;
    if (current.isValid()) {
        const int wanted =
            CZYCommon::GetEncodeResolution(current.GetZYSize().m_nWidth, current.GetZYSize().m_nHeight);
        for (std::size_t i = 0; i < column.sizes.size() && selected < 0; ++i) {
            if (CZYCommon::GetEncodeResolution(column.sizes[i].m_nWidth, column.sizes[i].m_nHeight) == wanted)
                selected = static_cast<int>(i);
        }
    } else if (!column.sizes.empty()) {
        // A stream that reports no resolution shows the first one it may take.
        selected = 0;
    }
    column.resolution->setCurrentIndex(selected);
}

// The list is disabled and empty when the stream lacks complexity support. H.264 offers up to
// three profiles with data 0, 1 and 2; H.265 offers only Main with data 1; other compressions
// leave the list empty. The last line sets whether the user may change the profile.
void CDlgCodecSetting::FillProfileCombo(QComboBox* list, int compression, int stream)
{
    const bool supported =
        m_channelConfig != nullptr && m_channelConfig->GetIsStreamSupportComplexity(stream);
    list->setEnabled(supported);
    list->clear();
    if (!supported)
        return;
    if (compression == kH264) {
        if (m_channelConfig->GetIsSupportComplexityType(23))
            list->addItem(CLanguage::Text("Baseline"), 0);
        if (m_channelConfig->GetIsSupportComplexityType(7))
            list->addItem(CLanguage::Text("MainProfile"), 1);
        if (m_channelConfig->GetIsSupportComplexityType(24))
            list->addItem(CLanguage::Text("HighProfile"), 2);
    } else if (compression == kH265) {
        if (m_channelConfig->GetIsSupportComplexityType(8))
            list->addItem(CLanguage::Text("MainProfile"), 1);
    }
    list->setEnabled(m_channelConfig->GetIsStreamComplexityVariable(stream));
}

// Needs a non-null m_channelConfig; both callers return earlier without one. The selected size is
// passed for all three streams' sizes, together with each stream's current rate.
void CDlgCodecSetting::FillFrameRates(Column& column, int stream)
{
    column.frameRate->clear();
    const CZYSize size = SelectedSize(column);
    int maxFps = 0;
    m_channelConfig->GetMaxFPS(
        stream, m_channelConfig->GetStreamCurFPS(kMainStream), m_channelConfig->GetStreamCurFPS(kSubStream),
        m_channelConfig->GetStreamCurFPS(kThirdStream), size, size, size, &maxFps, nullptr, nullptr);
    // Data equals the rate, so rate f sits at index f-1.
    for (int fps = 1; fps <= maxFps; ++fps)
        column.frameRate->addItem(QString::number(fps), fps);
    // Each column shows its own stream's rate, so that an unedited rate is written back unchanged.
    const int current = m_channelConfig->GetStreamCurFPS(stream);
    const int count = column.frameRate->count();
    // For example, a maximum of 25 with a current rate of 12 selects index 11. A current rate of
    // 30 or 0 selects the last entry (25). A maximum of 0 leaves an empty list (index -1).
    column.frameRate->setCurrentIndex(current >= 1 && current <= count ? current - 1 : count - 1);
}

// The quality list must already be filled: the bit-rate selection copies its index. Each value
// depends on the selected size, quality q and the selected frame rate.
void CDlgCodecSetting::FillBitrates(Column& column, int bitRateStream)
{
    column.bitRate->clear();
    if (m_channelConfig == nullptr)
        return;
    const CZYSize size = SelectedSize(column);
    const int fps = SelectedValue(column.frameRate, 0);
    for (int q = 0; q < kQualityCount; ++q) {
        const int value = m_channelConfig->GetStreamBitRateValue(bitRateStream, size, q, fps);
        column.bitRate->addItem(QString::number(value), value);
    }
    column.bitRate->setCurrentIndex(column.quality->currentIndex());
}

// stream gives the current values shown, bitRateStream the bit-rate table and abilityStream the
// I-frame range. Callers pass kMainStream for the left column even while the alarm stream shows,
// and kSubStream for the right column even for the third stream.
void CDlgCodecSetting::FillRateRows(Column& column, int stream, int bitRateStream, int abilityStream)
{
    column.rateControl->clear();
    column.rateControl->addItem(CLanguage::Text("str_XIANDINGMALIU"), 0);
    column.rateControl->addItem(CLanguage::Text("str_KEBIANMALIU"), 1);
    column.quality->clear();
    for (int q = 0; q < kQualityCount; ++q)
        column.quality->addItem(CLanguage::Text(kQualityKeys[q]), q);
    const int brc = m_channelConfig->GetStreamCurBRC(stream);
    // 0 is the first entry and 1 the second. Quality can be edited only with 1 and bit rate only
    // with 0. Any other value leaves no selection and the enable states unchanged.
    if (brc == 0 || brc == 1) {
        column.rateControl->setCurrentIndex(brc);
        column.quality->setEnabled(brc == 1);
        column.bitRate->setEnabled(brc == 0);
    } else {
        column.rateControl->setCurrentIndex(-1);
    }
    SelectByValue(column.quality, m_channelConfig->GetStreamQuality(stream));
    // FillMainStream may lock this again when H.264+ is on.
    column.rateControl->setEnabled(m_channelConfig->GetIsStreamBRCVariable(stream));

    FillBitrates(column, bitRateStream);

    const int gop = m_channelConfig->GetStreamGOP(stream);
    // A GOP of 0 or less leaves whatever text the edit already held.
    if (gop > 0)
        column.iFrameInterval->setText(QString::number(gop));
    int minGop = kDefaultMinGop;
    int maxGop = kDefaultMaxGop;
    if (const CZYStreamAbility* ability = m_channelConfig->GetStreamAbility(abilityStream)) {
        minGop = ability->m_wMinGop;
        maxGop = ability->m_wMaxGop;
        // An unusable device range, such as 0~0, falls back to 10~100.
        if (minGop >= maxGop) {
            minGop = kDefaultMinGop;
            maxGop = kDefaultMaxGop;
        }
    }
    // OnIFrameIntervalLeft parses this "min~max" text back into the clamp range, so the format
    // must stay.
    column.iFrameRange->setText(QStringLiteral("%1~%2").arg(minGop).arg(maxGop));
}

void CDlgCodecSetting::FillMainStream()
{
    const int stream = LeftStream();
    // No selected stream or no read configuration leaves the column untouched.
    if (stream == 0 || m_channelConfig == nullptr)
        return;
    Column& c = m_left;
    c.compression->clear();
    // Compressions are offered by main-stream support, also while the alarm stream is shown.
    if (m_channelConfig->GetIsSupportCompressionFormat(kMainStream, kH264))
        c.compression->addItem(QStringLiteral("H.264"), kH264);
    if (m_channelConfig->GetIsSupportCompressionFormat(kMainStream, kH265))
        c.compression->addItem(QStringLiteral("H.265"), kH265);
    const int current = m_channelConfig->GetCurCompression(stream);
    SelectByValue(c.compression, IsH264(current) ? kH264 : current);
    const int compression = SelectedValue(c.compression, 0);
    if (compression == kH264 || compression == kH265) {
        FillProfileCombo(c.profile, compression, stream);
        c.profile->setEnabled(m_channelConfig->GetIsStreamComplexityVariable(stream));
        SelectByValue(c.profile, m_channelConfig->GetCuriEncProfile(stream));
    }

    // The left stream's video cannot be switched off.
    c.video->setEnabled(false);
    c.audio->setEnabled(true);
    c.video->setChecked(m_channelConfig->GetIsStreamVideoEnable(stream));
    c.audio->setChecked(m_channelConfig->GetIsStreamAudioEnable(stream));

    std::vector<const CZYResolutionType*> types;
    for (int i = 0; i < m_channelConfig->GetMainstreamSupportResolutionTypeCount(); ++i)
        types.push_back(m_channelConfig->GetMainstreamSupportResolutionType(i));
    FillResolutionList(c, types, m_channelConfig->GetCurReType(stream));
    // Without a matching resolution, the frame-rate, rate and H.264+ rows keep their previous
    // contents.
    if (c.resolution->currentIndex() < 0)
        return;

    FillFrameRates(c, stream);
    FillRateRows(c, stream, kMainStream, kMainStream);

    const bool plusSupported = m_channelConfig->GetIsStreamSupportH264Plus(stream);
    m_h264PlusLabel->setVisible(plusSupported);
    m_h264PlusCheck->setVisible(plusSupported);
    m_h264PlusCheck->setChecked(m_channelConfig->GetIsStreamH246PlusEnable(stream));
    // A checked H.264+ forces the variable rate and locks the interval and rate control; unchecked
    // restores both.
    if (m_h264PlusCheck->isChecked())
        OnH264PlusClicked();
    else {
        c.iFrameInterval->setEnabled(true);
        c.rateControl->setEnabled(m_channelConfig->GetIsStreamBRCVariable(stream));
    }
}

void CDlgCodecSetting::FillSubStream()
{
    const int stream = RightStream();
    Column& c = m_right;
    // The right column reads nothing from the device when no right stream is selected.
    if (stream == 0) {
        // A channel without a sub or third stream shows an empty right column.
        for (QComboBox* list :
             {c.compression, c.profile, c.resolution, c.frameRate, c.rateControl, c.quality, c.bitRate})
            list->clear();
        c.sizes.clear();
        c.iFrameInterval->clear();
        c.iFrameRange->clear();
        return;
    }
    if (m_channelConfig == nullptr)
        return;
    c.compression->clear();
    if (m_channelConfig->GetIsSupportCompressionFormat(kSubStream, kH264))
        c.compression->addItem(QStringLiteral("H.264"), kH264);
    if (m_channelConfig->GetIsSupportCompressionFormat(kSubStream, kH265))
        c.compression->addItem(QStringLiteral("H.265"), kH265);
    const int current = m_channelConfig->GetCurCompression(stream);
    SelectByValue(c.compression, IsH264(current) ? kH264 : current);
    const int compression = SelectedValue(c.compression, 0);
    if (compression == kH264 || compression == kH265) {
        // The profiles offered are the main stream's.
        FillProfileCombo(c.profile, compression, kMainStream);
        c.profile->setEnabled(m_channelConfig->GetIsStreamComplexityVariable(stream));
        SelectByValue(c.profile, m_channelConfig->GetCuriEncProfile(stream));
    }

    c.video->setEnabled(m_channelConfig->GetIsStreamVideoVariable(stream));
    c.audio->setEnabled(m_channelConfig->GetIsStreamAudioVariable(stream));
    c.video->setChecked(m_channelConfig->GetIsStreamVideoEnable(stream));
    c.audio->setChecked(m_channelConfig->GetIsStreamAudioEnable(stream));

    // Only sizes the right stream allows beside both the main and the alarm stream's sizes.
    CZYSize mainSize;
    CZYSize alarmSize;
    // When the left column shows the alarm stream, the main size is the device's current one and
    // the alarm size is the selected one. Otherwise the main size is the selected one and the
    // alarm size is the device's current one, or the main size when that is invalid.
    if (LeftStream() == kAlarmStream) {
        mainSize = m_channelConfig->GetCurReType(kMainStream).GetZYSize();
        alarmSize = SelectedSize(m_left);
    } else {
        mainSize = SelectedSize(m_left);
        const CZYResolutionType alarm = m_channelConfig->GetCurReType(kAlarmStream);
        alarmSize = alarm.isValid() ? alarm.GetZYSize() : mainSize;
    }
    c.resolution->clear();
    c.sizes.clear();
    const CZYStreamSupportReType* besideMain =
        m_channelConfig->GetOtherstreamSupportResolutionTypeByMainReType(stream, mainSize);
    const CZYStreamSupportReType* besideAlarm =
        m_channelConfig->GetOtherstreamSupportResolutionTypeByMainReType(stream, alarmSize);
    // Either table missing leaves the right resolution list empty and the rest of the column
    // unfilled.
    if (besideMain == nullptr || besideAlarm == nullptr)
        return;
    std::vector<const CZYResolutionType*> types;
    // Keeps the sizes allowed beside both, in besideMain's order, storing the besideAlarm entry of
    // equal size.
    for (int i = 0; i < besideMain->GetStreamSupportReTypeCount(); ++i) {
        const CZYResolutionType* type = besideMain->GetStreamSupportReTypeByIndex(i);
        for (int j = 0; j < besideAlarm->GetStreamSupportReTypeCount(); ++j) {
            const CZYResolutionType* other = besideAlarm->GetStreamSupportReTypeByIndex(j);
            if (other->GetZYSize() == type->GetZYSize()) {
                types.push_back(other);
                break;
            }
        }
    }
    FillResolutionList(c, types, m_channelConfig->GetCurReType(stream));
    if (c.resolution->currentIndex() < 0)
        return;
    FillFrameRates(c, stream);
    FillRateRows(c, stream, kSubStream, kSubStream);
    c.iFrameInterval->setEnabled(true);
}

void CDlgCodecSetting::FillMainBitrateList()
{
    FillBitrates(m_left, kMainStream);
}

void CDlgCodecSetting::FillSubBitrateList()
{
    FillBitrates(m_right, kSubStream);
}

// Fails closed when device info cannot be read. A UVR device's non-digital channel is editable
// outright. Any other channel is editable only when the fisheye encode-view query succeeds and
// reports a non-zero m_nShow.
bool CDlgCodecSetting::IsChannelCodecEditable(ZYHANDLE session, int channel)
{
    CZYDeviceInfo info;
    if (ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, kTimeoutMs) != ZY_OK)
        return false;
    if (info.bIsUvr() && !info.IsDigitChannel(channel))
        return true;
    CZYFishEyeChnShow show;
    show.m_nChannel = channel;
    show.m_nViewKind = CZYFishEyeChnShow::kEncodeView;
    show.m_nShow = 0;
    if (ZYDeviceIoControl(session, ZY_CMD_GET_FISHEYE_CHN_SHOW, nullptr, &show, kTimeoutMs) != ZY_OK)
        return false;
    return show.m_nShow != 0;
}

void CDlgCodecSetting::OnLeftCompressionChanged()
{
    if (m_channelConfig == nullptr)
        return;
    // The profiles are refilled for the stream the left column shows, and the device's current
    // profile is selected if it is offered.
    const int stream = LeftStream() == kAlarmStream ? kAlarmStream : kMainStream;
    FillProfileCombo(m_left.profile, SelectedValue(m_left.compression, 0), stream);
    SelectByValue(m_left.profile, m_channelConfig->GetCuriEncProfile(stream));
}

void CDlgCodecSetting::OnRightCompressionChanged()
{
    if (m_channelConfig == nullptr)
        return;
    // The right column offers the main stream's profiles. With no sub or third stream selected, no
    // profile is chosen.
    FillProfileCombo(m_right.profile, SelectedValue(m_right.compression, 0), kMainStream);
    const int stream = RightStream();
    if (stream == kSubStream || stream == kThirdStream)
        SelectByValue(m_right.profile, m_channelConfig->GetCuriEncProfile(stream));
    else
        m_right.profile->setCurrentIndex(-1);
}

// Data 1 (variable) enables quality only; any other value enables bit rate only. No selection
// changes nothing.
void CDlgCodecSetting::OnRateControlChanged(Column& column)
{
    const int index = column.rateControl->currentIndex();
    if (index < 0)
        return;
    const bool variable = column.rateControl->currentData().toInt() == 1;
    column.quality->setEnabled(variable);
    column.bitRate->setEnabled(!variable);
}

// For example, the label "10~100" clamps the edit to 10..100 through Tool::ClampEditNumber. An
// emptied label splits into one part, so nothing is clamped.
void CDlgCodecSetting::OnIFrameIntervalLeft(Column& column)
{
    const QStringList range = column.iFrameRange->text().split(QLatin1Char('~'));
    if (range.size() != 2)
        return;
    const qulonglong low = range[0].toULongLong();
    const qulonglong high = range[1].toULongLong();
    Tool::ClampEditNumber(column.iFrameInterval, low, high);
}

// Acts on the left column only. Checking selects the variable rate (data 1); unchecking re-enables
// the rows but keeps that choice.
void CDlgCodecSetting::OnH264PlusClicked()
{
    const bool on = m_h264PlusCheck->isChecked();
    if (on) {
        SelectByValue(m_left.rateControl, 1);
        OnRateControlChanged(m_left);
    }
    m_left.iFrameInterval->setEnabled(!on);
    m_left.rateControl->setEnabled(!on);
}

// Only rows with a selection are written. The GOP is written only when the edit holds a positive
// base-10 integer.
void CDlgCodecSetting::ApplyRateRows(const Column& column, int stream)
{
    if (column.frameRate->currentIndex() >= 0)
        m_channelConfig->SetStreamCurFPS(stream, column.frameRate->currentData().toInt());
    if (column.rateControl->currentIndex() >= 0)
        m_channelConfig->SetStreamCurBRC(stream, column.rateControl->currentData().toInt());
    if (column.bitRate->currentIndex() >= 0) {
        const int bitRate = column.bitRate->currentData().toInt();
        m_channelConfig->SetStreamBitrate(stream, bitRate);
        // The quality that goes with the bit rate: the last entry of that value.
        for (int i = 0; i < column.bitRate->count(); ++i) {
            if (column.bitRate->itemData(i).toInt() == bitRate)
                column.quality->setCurrentIndex(i);
        }
    }
    if (column.quality->currentIndex() >= 0)
        m_channelConfig->SetStreamQuality(stream, column.quality->currentData().toInt());
    bool ok = false;
    const int gop = column.iFrameInterval->text().toInt(&ok, 10);
    if (ok && gop > 0)
        m_channelConfig->SetStreamGOP(stream, gop);
}

// Resets the counts, then for every device opens its own session and writes the current channel's
// edits into m_channelConfig. It repeats the same edits each time and sends m_config. The dialog
// is accepted at the end whatever the counts are.
void CDlgCodecSetting::OnBnClickedSave()
{
    m_successCount = 0;
    m_failureCount = 0;
    if (m_devices == nullptr || m_channelConfig == nullptr) {
        // Nothing was read: the channel list is empty, and the walk stops at its first device.
        ++m_failureCount;
        return;
    }
    // Every device may take up to the time-out: the window waits meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = [] { QApplication::restoreOverrideCursor(); };
    for (const CZYUrl& url : *m_devices) {
        ZYHANDLE session = 0;
        // A device that cannot be opened is counted as a failure and the walk goes on.
        if (ZYDeviceOpen(&session, url, 0, nullptr) != ZY_OK || session == 0) {
            ++m_failureCount;
            continue;
        }
        const int channel = m_channelList->currentIndex();
        // No channel selected stops the whole walk; the cursor is restored but the dialog stays
        // open.
        if (channel < 0) {
            ++m_failureCount;
            restoreCursor();
            return;
        }
        m_config.m_nChannel = channel;
        // The buttons stay disabled while one device is worked. skip re-enables them whenever a
        // device is passed over.
        SetButtonsEnabled(false);
        const auto skip = [&] {
            ++m_failureCount;
            SetButtonsEnabled(true);
        };

        // Index 1 of the left stream list can only be the alarm entry, since main is always entry
        // 0.
        const int left = m_left.stream->currentIndex() == 1 ? kAlarmStream : kMainStream;
        const CZYSize leftSize = SelectedSize(m_left);
        // The selected left size must be one of the main-stream types; otherwise this device is
        // skipped.
        const CZYResolutionType* newLeft =
            m_channelConfig->GetMainstreamSupportResolutionTypeByRetype(leftSize);
        if (newLeft == nullptr) {
            skip();
            continue;
        }
        const int right = RightStream();
        const CZYSize rightSize = SelectedSize(m_right);
        // The right types are those allowed beside the new left size. When the selected right size
        // is not among them, newRight is null and the right resolution is left unchanged.
        const CZYStreamSupportReType* rightTypes =
            right != 0 ? m_channelConfig->GetOtherstreamSupportResolutionTypeByMainReType(right, leftSize)
                       : nullptr;
        const CZYResolutionType* newRight =
            rightTypes ? rightTypes->FindStreamSupportReType(rightSize) : nullptr;

        // A change of resolution group in either column needs the user's consent. Any answer from
        // the prompt other than 1 skips this device.
        bool reboot = false;
        if (const CZYResolutionType* now = m_channelConfig->GetMainstreamSupportResolutionTypeByRetype(
                m_channelConfig->GetCurReType(left)))
            reboot = now->getResGroup() != newLeft->getResGroup();
        const CZYResolutionType rightNow = m_channelConfig->GetCurReType(right);
        if (newRight != nullptr && rightNow.isValid()) {
            if (const CZYResolutionType* now =
                    m_channelConfig->GetOtherstreamSupportResolutionTypeByMainReType(right, leftSize,
                                                                                     rightNow.GetZYSize()))
                reboot = reboot || now->getResGroup() != newRight->getResGroup();
        }
        if (reboot && CDlgTip::ShowMessage(this, CLanguage::Text("Config.RebootPrompt"),
                                           CDlgTip::kStyleInformation) != 1) {
            skip();
            continue;
        }

        // The left values are read once and are also copied to the alarm stream below.
        const int compression = SelectedValue(m_left.compression, 0);
        const bool hasCompression = m_left.compression->currentIndex() >= 0;
        const bool hasProfile = m_left.profile->currentIndex() >= 0;
        const int profile = SelectedValue(m_left.profile, 0);
        const bool audio = m_left.audio->isChecked();
        if (hasCompression)
            m_channelConfig->SetCurCompression(left, compression);
        if (hasProfile)
            m_channelConfig->SetCuriEncProfile(left, profile);
        m_channelConfig->SetIsStreamAudioEnable(left, audio);
        m_channelConfig->SetCurReType(left, newLeft);
        ApplyRateRows(m_left, left);
        // The alarm stream is updated only when the main stream was the one edited.
        if (m_channelConfig->GetIsSupportOtherStream(kAlarmStream) && left == kMainStream) {
            // The alarm recording follows the main stream.
            if (hasCompression)
                m_channelConfig->SetCurCompression(kAlarmStream, compression);
            if (hasProfile)
                m_channelConfig->SetCuriEncProfile(kAlarmStream, profile);
            m_channelConfig->SetIsStreamAudioEnable(kAlarmStream, audio);
            m_channelConfig->SetCurReType(kAlarmStream, newLeft);
        }
        // The H.264+ flag is written only while its row is shown, which FillMainStream does only
        // when the stream supports it.
        if (!m_h264PlusCheck->isHidden())
            m_channelConfig->SetIsStreamH246PlusEnable(left, m_h264PlusCheck->isChecked());

        // A right column without a resolution has no rates either: it is left as the device has it.
        if (right != 0 && m_right.resolution->currentIndex() >= 0) {
            if (m_right.compression->currentIndex() >= 0)
                m_channelConfig->SetCurCompression(right, SelectedValue(m_right.compression, 0));
            if (m_right.profile->currentIndex() >= 0)
                m_channelConfig->SetCuriEncProfile(right, SelectedValue(m_right.profile, 0));
            m_channelConfig->SetIsStreamAudioEnable(right, m_right.audio->isChecked());
            m_channelConfig->SetIsStreamVideoEnable(right, m_right.video->isChecked());
            if (newRight != nullptr)
                m_channelConfig->SetCurReType(right, newRight);
            ApplyRateRows(m_right, right);
        }

        // The whole m_config, set to the current channel, goes to this device's own session.
        if (ZYDeviceIoControl(session, ZY_CMD_SET_CODEC_CFG, &m_config, nullptr, kTimeoutMs) == ZY_OK)
            ++m_successCount;
        else
            ++m_failureCount;
        SetButtonsEnabled(true);
    }
    restoreCursor();
    // Accepted even when every device failed; m_successCount and m_failureCount tell the outcome.
    EndDialog(QDialog::Accepted);
}
