/*
 * Lets the user list groups of channels and computes, from the ticked rows only, the recording
 * days a disk holds, the disk a recording time needs, the bandwidth, the channel total and the
 * total bit rate. Each row keeps its full CapacityChannelRecord under kRecordRole, and every
 * result is computed from those records, never from the cell texts. The channel-info dialog
 * reports back through handleMessage with a record pointer in wParam: the page then adds a row or
 * overwrites every ticked row. Any change to the rows, their ticks or the selection calls
 * Recalculate, while each box's edits refresh only that box's result. m_bulkChange mutes the
 * list's change handlers during changes the page makes itself, and m_allTicked records whether
 * every row is ticked, which Delete uses to clear the whole list.
 */
#include "CDlgCapacityCalculator.h"

#include "BidiText.h"
#include "BitmapResources.h"
#include "CDlgCapacityChannelInfo.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CapacityChannelRecord.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "QualityKeys.h"
#include "TextDirectionStyle.h"
#include "Tool.h"
#include "UserMessages.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <array>

namespace {

// One list column: the text key its header is translated from in ReText, and its width in pixels.
struct ColumnDefinition
{
    const char* key;
    int width;
};
// Indexed by the column enum, so the order must match ColumnCheck through ColumnBitRate; more
// entries than ColumnCount would not compile.
constexpr std::array<ColumnDefinition, CDlgCapacityCalculator::ColumnCount> kColumns = {
    {{"ck.All", 42},
     {"ck.Channels", 68},
     {"ck.Vedio_Standard", 100},
     {"K2193_Encodeformat", 124},
     {"ck.Image_Quality", 115},
     {"ck.Resolution", 95},
     {"ck.Frame_Rate", 115},
     {"ck.Bit_Rate", 100}}};

// The right column starts 330 px in from the page's right edge and is 320 wide, leaving a 10 px
// margin: on a page 1000 wide it spans x 670 to 989.
constexpr int kRightColumnWidth = 320;
constexpr int kRightColumnOffset = 330;
constexpr int kBoxWidth = 300;
constexpr int kBandHeight = 50;
constexpr int kButtonWidth = 112;
constexpr int kButtonHeight = 28;

// Rows inside the two input boxes: a caption, an edit with its unit, or a result.
constexpr int kBoxTitleTop = 10;
// Offsets from a box's top for its three rows; the edits and units use the first two, and the
// result takes the third.
constexpr int kBoxRowTops[] = {48, 88, 128};
constexpr int kCaptionLeft = 12;
constexpr int kCaptionWidth = 140;
constexpr int kEditLeft = 156;
constexpr int kEditWidth = 90;
constexpr int kUnitLeft = 252;
constexpr int kRowHeight = 30;

// The page is the parent, so Qt deletes the label with the page; the object name lets it be found
// by name.
QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Starts at "0" so that EditNumber reads zero and the results begin at zero.
QLineEdit* MakeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setText(QStringLiteral("0"));
    return edit;
}

// Each row keeps the record it was filled from, beside the quality index the list's item data
// holds. The results are computed from that record; the cell texts are only what the user reads.
constexpr int kRecordRole = Qt::UserRole + 1;

// Stored on the check column beside the quality index kept in the item data, so both travel with
// the row when rows are removed.
void SetRowRecord(QTreeWidgetItem* item, const CapacityChannelRecord& record)
{
    item->setData(CDlgCapacityCalculator::ColumnCheck, kRecordRole, QVariant::fromValue(record));
}

// A row filled without SetRowRecord gives a default-constructed record here.
CapacityChannelRecord RowRecord(const QTreeWidgetItem* item)
{
    return item->data(CDlgCapacityCalculator::ColumnCheck, kRecordRole).value<CapacityChannelRecord>();
}

} // namespace

// Every child is created in the initialiser list with the page as parent; the channel dialog is
// created in the body after the connections. ReText, PlaceInParent and LayoutControls run last,
// and LayoutControls must follow PlaceInParent, because its areas come from the page's current
// width and height.
CDlgCapacityCalculator::CDlgCapacityCalculator(QWidget* parent)
    : CDlgPage(parent), m_addButton(new CxSkinButton(this)), m_modifyButton(new CxSkinButton(this)),
      m_deleteButton(new CxSkinButton(this)), m_channelList(new CMyColorListCtrlEx(this)),
      m_totalBitrateTipLabel(MakeLabel(this, "totalBitrateTipLabel")),
      m_totalBitrateLabel(MakeLabel(this, "totalBitrateLabel")),
      m_internetSpeedTipLabel(MakeLabel(this, "internetSpeedTipLabel")),
      m_diskBoxTitleLabel(MakeLabel(this, "diskBoxTitleLabel")),
      m_diskSizeLabel(MakeLabel(this, "diskSizeLabel")), m_diskSizeEdit(MakeEdit(this, "diskSizeEdit")),
      m_diskSizeUnitLabel(MakeLabel(this, "diskSizeUnitLabel")),
      m_diskHoursLabel(MakeLabel(this, "diskHoursLabel")), m_diskHoursEdit(MakeEdit(this, "diskHoursEdit")),
      m_diskHoursUnitLabel(MakeLabel(this, "diskHoursUnitLabel")),
      m_recordDaysCaptionLabel(MakeLabel(this, "recordDaysCaptionLabel")),
      m_recordDaysLabel(MakeLabel(this, "recordDaysLabel")),
      m_timeBoxTitleLabel(MakeLabel(this, "timeBoxTitleLabel")), m_daysLabel(MakeLabel(this, "daysLabel")),
      m_daysEdit(MakeEdit(this, "daysEdit")), m_daysUnitLabel(MakeLabel(this, "daysUnitLabel")),
      m_timeHoursLabel(MakeLabel(this, "timeHoursLabel")), m_timeHoursEdit(MakeEdit(this, "timeHoursEdit")),
      m_timeHoursUnitLabel(MakeLabel(this, "timeHoursUnitLabel")),
      m_diskSpaceCaptionLabel(MakeLabel(this, "diskSpaceCaptionLabel")),
      m_diskSpaceLabel(MakeLabel(this, "diskSpaceLabel")),
      m_bandwidthCaptionLabel(MakeLabel(this, "bandwidthCaptionLabel")),
      m_bandwidthLabel(MakeLabel(this, "bandwidthLabel")),
      m_channelTotalCaptionLabel(MakeLabel(this, "channelTotalCaptionLabel")),
      m_channelTotalLabel(MakeLabel(this, "channelTotalLabel")), m_channelDialog(nullptr)
{
    setObjectName(QStringLiteral("CDlgCapacityCalculator"));
    SetPageBackground(Qt::white);
    QPalette page = palette();
    page.setColor(QPalette::WindowText, Qt::black);
    setPalette(page);
    SetParentInset(QMargins(kPageInset, kPageInset, 0, 0));

    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_modifyButton->setObjectName(QStringLiteral("modifyButton"));
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    for (CxSkinButton* button : {m_addButton, m_modifyButton, m_deleteButton}) {
        button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    }

    m_channelList->setObjectName(QStringLiteral("channelList"));
    m_channelList->setColumnCount(ColumnCount);
    // Widths come from kColumns; every column is centred, matching the cell alignment FillRow
    // sets.
    for (int column = 0; column < ColumnCount; ++column) {
        m_channelList->setColumnWidth(column, kColumns[static_cast<std::size_t>(column)].width);
        m_channelList->SetColumnAlignment(column, Qt::AlignCenter);
    }

    // Results in the page's own font and colour.
    m_resultFont = font();
    m_resultFont.setPixelSize(18);
    m_resultFont.setBold(true);
    QPalette result = palette();
    result.setColor(QPalette::WindowText, ResultColor());
    for (QLabel* label :
         {m_recordDaysLabel, m_diskSpaceLabel, m_bandwidthLabel, m_channelTotalLabel, m_totalBitrateLabel}) {
        label->setFont(m_resultFont);
        label->setPalette(result);
    }
    QFont titleFont = font();
    titleFont.setBold(true);
    m_diskBoxTitleLabel->setFont(titleFont);
    m_timeBoxTitleLabel->setFont(titleFont);
    for (QLabel* label : {m_diskSizeLabel, m_diskHoursLabel, m_daysLabel, m_timeHoursLabel,
                          m_recordDaysCaptionLabel, m_diskSpaceCaptionLabel, m_internetSpeedTipLabel})
        label->setWordWrap(true);
    m_diskSizeUnitLabel->setText(QStringLiteral("GB"));

    // The Calc methods rewrite a label only when their value differs from the cached member, so
    // these texts stand until a result changes.
    m_recordDaysLabel->setText(QStringLiteral("0"));
    m_diskSpaceLabel->setText(QStringLiteral("0 GB"));
    m_bandwidthLabel->setText(QStringLiteral("0 Mbps"));
    m_channelTotalLabel->setText(QStringLiteral("0"));
    m_totalBitrateLabel->setText(QStringLiteral("0 Kb/s"));

    connect(m_addButton, &QAbstractButton::clicked, this, [this] { OnBnClickedAdd(); });
    connect(m_modifyButton, &QAbstractButton::clicked, this, [this] { OnBnClickedModify(); });
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { OnBnClickedDelete(); });
    connect(m_channelList->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { OnHeaderClicked(section); });
    connect(m_channelList, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { OnItemChanged(item); });
    // Muted while the page itself changes rows, so a bulk change recalculates once at its end
    // instead of once per row.
    connect(m_channelList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_bulkChange)
            Recalculate();
    });

    // Each pair of edits drives its own result only.
    connect(m_diskSizeEdit, &QLineEdit::textChanged, this, [this] {
        // Each edit is clamped to its range before its box's result is recomputed, so the maths
        // never sees more than 24 hours a day or 366 days.
        Tool::ClampEditNumber(m_diskSizeEdit, 0, 999999999);
        CalcRecordDays();
    });
    connect(m_diskHoursEdit, &QLineEdit::textChanged, this, [this] {
        Tool::ClampEditNumber(m_diskHoursEdit, 0, 24);
        CalcRecordDays();
    });
    connect(m_daysEdit, &QLineEdit::textChanged, this, [this] {
        Tool::ClampEditNumber(m_daysEdit, 0, 366);
        CalcDiskSpace();
    });
    connect(m_timeHoursEdit, &QLineEdit::textChanged, this, [this] {
        Tool::ClampEditNumber(m_timeHoursEdit, 0, 24);
        CalcDiskSpace();
    });

    // Parented to the page and kept hidden; ShowChannelDialog shows it and sets it to add or
    // modify mode.
    m_channelDialog = new CDlgCapacityChannelInfo(this);
    m_channelDialog->hide();

    ReText();
    PlaceInParent();
    LayoutControls();
}

CDlgCapacityCalculator::~CDlgCapacityCalculator() = default;

// Both LayoutControls and paintEvent take their rectangles from here, so the painted boxes line up
// with the widgets. For a page of 1000 by 700: right is 670, the left panel is (10, 10, 620, 680),
// and the band's top is 689 - 10 - 50 + 1 = 630, so it spans y 630 to 679, 10 px above the panel's
// bottom.
CDlgCapacityCalculator::Areas CDlgCapacityCalculator::ComputeAreas() const
{
    Areas areas;
    const int right = width() - kRightColumnOffset;
    areas.rightColumn = QRect(right, 10, kRightColumnWidth, height() - 20);
    areas.diskBox = QRect(right + 10, 58, kBoxWidth, 170);
    areas.timeBox = QRect(right + 10, 248, kBoxWidth, 170);
    areas.bandwidthBox = QRect(right + 10, 438, kBoxWidth, 150);
    areas.leftPanel = QRect(10, 10, right - 40 - 10, height() - 20);
    const QRect& panel = areas.leftPanel;
    areas.band =
        QRect(panel.left() + 5, panel.bottom() - 10 - kBandHeight + 1, panel.width() - 10, kBandHeight);
    return areas;
}

void CDlgCapacityCalculator::LayoutControls()
{
    const Areas areas = ComputeAreas();
    const QRect& panel = areas.leftPanel;
    // Buttons 112 wide placed at 20, 142 and 264 leave 10 px between them.
    m_addButton->setGeometry(panel.left() + 20, panel.top() + 20, kButtonWidth, kButtonHeight);
    m_modifyButton->setGeometry(panel.left() + 142, panel.top() + 20, kButtonWidth, kButtonHeight);
    m_deleteButton->setGeometry(panel.left() + 264, panel.top() + 20, kButtonWidth, kButtonHeight);
    // The list runs from 68 px below the panel top to the band's top: on the 700-high page above,
    // from 78 to 630, 552 px high.
    const int listTop = panel.top() + 20 + kButtonHeight + 20;
    m_channelList->setGeometry(areas.band.left(), listTop, areas.band.width(), areas.band.top() - listTop);

    const QRect& band = areas.band;
    m_totalBitrateTipLabel->setGeometry(band.left() + 10, band.top(), 130, band.height());
    m_totalBitrateLabel->setGeometry(band.left() + 140, band.top(), 150, band.height());
    m_internetSpeedTipLabel->setGeometry(band.left() + 300, band.top(), band.width() - 310, band.height());

    // Three captions go down the left, the two edits and their units beside the first two
    // captions, and the result beside the third caption at the edits' left edge. Edits sit 4 px
    // lower and are 26 high, so they centre on the 36-px caption rows.
    const auto placeBox = [](const QRect& box, QLabel* title, const std::array<QLabel*, 3>& captions,
                             const std::array<QLineEdit*, 2>& edits, const std::array<QLabel*, 2>& units,
                             QLabel* result) {
        title->setGeometry(box.left() + kCaptionLeft, box.top() + kBoxTitleTop,
                           box.width() - 2 * kCaptionLeft, 24);
        for (std::size_t row = 0; row < captions.size(); ++row)
            captions[row]->setGeometry(box.left() + kCaptionLeft, box.top() + kBoxRowTops[row], kCaptionWidth,
                                       kRowHeight + 6);
        for (std::size_t row = 0; row < edits.size(); ++row) {
            edits[row]->setGeometry(box.left() + kEditLeft, box.top() + kBoxRowTops[row] + 4, kEditWidth, 26);
            units[row]->setGeometry(box.left() + kUnitLeft, box.top() + kBoxRowTops[row], 46, kRowHeight + 6);
            // A unit follows its edit.
            TextDirectionStyle::KeepBesideLeftNeighbour(units[row]);
        }
        result->setGeometry(box.left() + kEditLeft, box.top() + kBoxRowTops[2], box.width() - kEditLeft - 4,
                            kRowHeight + 6);
    };
    placeBox(areas.diskBox, m_diskBoxTitleLabel,
             {m_diskSizeLabel, m_diskHoursLabel, m_recordDaysCaptionLabel}, {m_diskSizeEdit, m_diskHoursEdit},
             {m_diskSizeUnitLabel, m_diskHoursUnitLabel}, m_recordDaysLabel);
    placeBox(areas.timeBox, m_timeBoxTitleLabel, {m_daysLabel, m_timeHoursLabel, m_diskSpaceCaptionLabel},
             {m_daysEdit, m_timeHoursEdit}, {m_daysUnitLabel, m_timeHoursUnitLabel}, m_diskSpaceLabel);

    // The bandwidth box has no edits: its two results sit at 30 and 90 px below its top.
    const QRect& box = areas.bandwidthBox;
    m_bandwidthCaptionLabel->setGeometry(box.left() + kCaptionLeft, box.top() + 30, kCaptionWidth,
                                         kRowHeight);
    m_bandwidthLabel->setGeometry(box.left() + kEditLeft, box.top() + 30, box.width() - kEditLeft - 4,
                                  kRowHeight);
    m_channelTotalCaptionLabel->setGeometry(box.left() + kCaptionLeft, box.top() + 90, kCaptionWidth,
                                            kRowHeight);
    m_channelTotalLabel->setGeometry(box.left() + kEditLeft, box.top() + 90, box.width() - kEditLeft - 4,
                                     kRowHeight);
}

// The fill order matters: the white boxes are painted last, over the panel colour of the left
// panel and the right column.
void CDlgCapacityCalculator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Areas areas = ComputeAreas();
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(areas.leftPanel, PanelColor());
    painter.fillRect(areas.rightColumn, PanelColor());
    for (const QRect& box : {areas.diskBox, areas.timeBox, areas.bandwidthBox, areas.band})
        painter.fillRect(box, Qt::white);
}

// Runs at construction and on each WM_USER_LANGUAGE. The record-days result is rewritten because
// DaysText holds a translated unit, while the GB and Mbps results are fixed texts. Quality cells
// are retranslated from the index in each row's item data.
void CDlgCapacityCalculator::ReText()
{
    const std::array<std::pair<CxSkinButton*, const char*>, 3> buttons = {
        {{m_addButton, "tx.Add_channel"},
         {m_deleteButton, "tx.Del_channel"},
         {m_modifyButton, "tx.Modify_channel"}}};
    for (const auto& [button, key] : buttons) {
        button->SetCaption(CLanguage::Text(key));
        button->SetToolTipText(CLanguage::Text(key));
    }
    m_totalBitrateTipLabel->setText(CLanguage::Text("tx.Total_bitrate_tip"));
    m_internetSpeedTipLabel->setText(CLanguage::Text("tx.Internet_speed_tip"));

    m_diskBoxTitleLabel->setText(CLanguage::Text("tx.Disk_space_given"));
    m_diskSizeLabel->setText(CLanguage::Text("tx.Disk_space"));
    m_diskHoursLabel->setText(CLanguage::Text("tx.Record_time_per_day"));
    m_diskHoursUnitLabel->setText(CLanguage::Text("tx.Hours"));
    m_recordDaysCaptionLabel->setText(CLanguage::Text("tx.Record_time"));

    m_timeBoxTitleLabel->setText(CLanguage::Text("tx.Recording_time_given"));
    m_daysLabel->setText(CLanguage::Text("tx.Record_time"));
    m_daysUnitLabel->setText(CLanguage::Text("tx.Days"));
    m_timeHoursLabel->setText(CLanguage::Text("tx.Record_time_per_day"));
    m_timeHoursUnitLabel->setText(CLanguage::Text("tx.Hours"));
    m_diskSpaceCaptionLabel->setText(CLanguage::Text("tx.Disk_space"));

    m_bandwidthCaptionLabel->setText(CLanguage::Text("K2684_Bandwidth"));
    m_channelTotalCaptionLabel->setText(CLanguage::Text("Total Channel"));

    m_recordDaysLabel->setText(DaysText(m_recordDays));

    QTreeWidgetItem* header = m_channelList->headerItem();
    for (int column = 0; column < ColumnCount; ++column)
        header->setText(column, CLanguage::Text(kColumns[static_cast<std::size_t>(column)].key));
    // setText fires itemChanged; without the flag, OnItemChanged would recalculate once for every
    // row.
    m_bulkChange = true;
    for (int row = 0; row < m_channelList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_channelList->topLevelItem(row);
        const std::uintptr_t quality = CMyColorListCtrlEx::ItemData(item);
        // FillRow stores a negative quality as a huge unsigned value, so a quality of -1 fails
        // this check and its cell is left as it is.
        if (quality < kQualityKeys.size())
            item->setText(ColumnQuality, CLanguage::Text(kQualityKeys[quality]));
    }
    m_bulkChange = false;
}

// wParam carries a pointer to a record for the two channel messages and is cast for every message,
// but is dereferenced only in those cases, and only when it is not null. Returns 1 for a handled
// message and 0 for the rest. The language message is passed on to the channel dialog with the
// same wParam.
platform::LRESULT CDlgCapacityCalculator::handleMessage(unsigned message, platform::WPARAM wParam,
                                                        platform::LPARAM)
{
    const auto* record = reinterpret_cast<const CapacityChannelRecord*>(wParam);
    switch (message) {
    case WM_USER_CAPACITY_ADD_CHANNEL:
        if (record != nullptr)
            OnAddChannel(*record);
        return 1;
    case WM_USER_CAPACITY_MODIFY_CHANNEL:
        if (record != nullptr)
            OnModifyChannel(*record);
        return 1;
    case WM_USER_LANGUAGE:
        ReText();
        platform::PostMessage(m_channelDialog, WM_USER_LANGUAGE, wParam, 0);
        return 1;
    case WM_USER_RELAYOUT:
        PlaceInParent();
        LayoutControls();
        update();
        return 1;
    default:
        return 0;
    }
}

// Writes the texts the user reads, the quality index that ReText retranslates, and the full record
// the calculations read. A quality outside kQualityKeys gives an empty quality cell. The tick
// state is left as it is.
void CDlgCapacityCalculator::FillRow(QTreeWidgetItem* item, const CapacityChannelRecord& record)
{
    const int quality = record.quality;
    item->setText(ColumnChannels, QString::number(record.channels));
    item->setText(ColumnStandard, QString::fromUtf8(record.standard));
    item->setText(ColumnEncoding, QString::fromUtf8(record.encodeFormat));
    item->setText(ColumnQuality, quality >= 0 && quality < static_cast<int>(kQualityKeys.size())
                                     ? CLanguage::Text(kQualityKeys[static_cast<std::size_t>(quality)])
                                     : QString());
    item->setText(ColumnResolution, QString::fromUtf8(record.resolution));
    item->setText(ColumnFrameRate, QString::number(record.fps));
    item->setText(ColumnBitRate, QString::number(record.bitRate));
    CMyColorListCtrlEx::SetItemData(item, static_cast<std::uintptr_t>(quality));
    SetRowRecord(item, record);
    for (int column = 0; column < ColumnCount; ++column)
        item->setTextAlignment(column, Qt::AlignCenter);
}

// The row is user-checkable and starts unticked, so it counts in no result until the user ticks
// it.
void CDlgCapacityCalculator::OnAddChannel(const CapacityChannelRecord& record)
{
    auto* item = new QTreeWidgetItem();
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ColumnCheck, Qt::Unchecked);
    FillRow(item, record);
    m_bulkChange = true;
    m_channelList->addTopLevelItem(item);
    m_bulkChange = false;
    // The new row is not ticked, so not every row is.
    m_allTicked = false;
    Recalculate();
}

// Every ticked row is overwritten with the same record, so modifying three ticked rows leaves
// three identical rows, all still ticked.
void CDlgCapacityCalculator::OnModifyChannel(const CapacityChannelRecord& record)
{
    m_bulkChange = true;
    for (int row = 0; row < m_channelList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_channelList->topLevelItem(row);
        if (item->checkState(ColumnCheck) == Qt::Checked)
            FillRow(item, record);
    }
    m_bulkChange = false;
    Recalculate();
}

int CDlgCapacityCalculator::TickedRowCount() const
{
    int count = 0;
    for (int row = 0; row < m_channelList->topLevelItemCount(); ++row) {
        if (m_channelList->topLevelItem(row)->checkState(ColumnCheck) == Qt::Checked)
            ++count;
    }
    return count;
}

// Only the channel count and bit rate of each ticked row reach CapacityMath, and both are read
// from the stored record.
std::vector<CapacityMath::Row> CDlgCapacityCalculator::CountedRows() const
{
    std::vector<CapacityMath::Row> rows;
    for (int row = 0; row < m_channelList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_channelList->topLevelItem(row);
        if (item->checkState(ColumnCheck) != Qt::Checked)
            continue;
        const CapacityChannelRecord record = RowRecord(item);
        CapacityMath::Row counted;
        counted.channels = record.channels;
        counted.bitRate = record.bitRate;
        rows.push_back(counted);
    }
    return rows;
}

// Reads the text as a base-10 integer through Tool::TextToInt into a value that starts at 0.
int CDlgCapacityCalculator::EditNumber(const QLineEdit* edit)
{
    int value = 0;
    Tool::TextToInt(edit->text(), value, 10);
    return value;
}

// The number, a space and the translated unit, joined by BidiText.
QString CDlgCapacityCalculator::DaysText(int days)
{
    return BidiText::Join(QString::number(days), QStringLiteral(" "), CLanguage::Text("tx.Days"));
}

// Refreshes every result; the edits' handlers call only the Calc method of their own box.
void CDlgCapacityCalculator::Recalculate()
{
    CalcRecordDays();
    CalcDiskSpace();
    CalcBandwidth();
    GetTotalBitrate();
}

// Compares with the cached m_recordDays and rewrites the label only on a change; ReText rewrites
// it for a new language.
void CDlgCapacityCalculator::CalcRecordDays()
{
    const int days =
        CapacityMath::RecordDays(EditNumber(m_diskSizeEdit), EditNumber(m_diskHoursEdit), CountedRows());
    if (days == m_recordDays)
        return;
    m_recordDays = days;
    m_recordDaysLabel->setText(DaysText(days));
}

void CDlgCapacityCalculator::CalcDiskSpace()
{
    const int gb =
        CapacityMath::DiskSpaceGb(EditNumber(m_daysEdit), EditNumber(m_timeHoursEdit), CountedRows());
    if (gb == m_diskSpaceGb)
        return;
    m_diskSpaceGb = gb;
    m_diskSpaceLabel->setText(QString::number(gb) + QStringLiteral(" GB"));
}

// Bandwidth and channel total come from one list of rows, each cached and rewritten only when it
// changes.
void CDlgCapacityCalculator::CalcBandwidth()
{
    const std::vector<CapacityMath::Row> rows = CountedRows();
    const int bandwidth = CapacityMath::BandwidthMbps(rows);
    if (bandwidth != m_bandwidthMbps) {
        m_bandwidthMbps = bandwidth;
        m_bandwidthLabel->setText(QString::number(bandwidth) + QStringLiteral(" Mbps"));
    }
    const int channels = CapacityMath::ChannelTotal(rows);
    if (channels != m_channelTotal) {
        m_channelTotal = channels;
        m_channelTotalLabel->setText(QString::number(channels));
    }
}

// Unlike the other results, this ignores the channel count: rows of 4 channels at 2048 and 2
// channels at 1024 give 3072 Kb/s. The label is rewritten every time.
void CDlgCapacityCalculator::GetTotalBitrate()
{
    long long total = 0;
    for (int row = 0; row < m_channelList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_channelList->topLevelItem(row);
        if (item->checkState(ColumnCheck) != Qt::Checked)
            continue;
        // The bit rate of one channel, whatever the row's channel count.
        total += RowRecord(item).bitRate;
    }
    m_totalBitrateLabel->setText(QStringLiteral("%1 Kb/s").arg(total));
}

// Centres the dialog on the page in screen coordinates: a page centred at (800, 500) and a dialog
// of 400 by 300 put the dialog at (600, 350). Then it disables the main window.
void CDlgCapacityCalculator::ShowChannelDialog(bool modify)
{
    const QPoint centre = mapToGlobal(rect().center());
    m_channelDialog->move(centre - QPoint(m_channelDialog->width() / 2, m_channelDialog->height() / 2));
    m_channelDialog->SetMode(modify ? CDlgCapacityChannelInfo::Mode::Modify
                                    : CDlgCapacityChannelInfo::Mode::Add);
    window()->setEnabled(false);
    // A window of its own: it stays usable while the main window is disabled.
    m_channelDialog->setEnabled(true);
    m_channelDialog->show();
    m_channelDialog->raise();
    m_channelDialog->activateWindow();
}

void CDlgCapacityCalculator::ShowSelectChannelFirst()
{
    CDlgTip::ShowMessage(this, CLanguage::Text("msg.sel_channel_first"), CDlgTip::kStyleInformation);
}

void CDlgCapacityCalculator::OnBnClickedAdd()
{
    ShowChannelDialog(false);
}

// Modify needs at least one ticked row, because OnModifyChannel overwrites the ticked rows.
void CDlgCapacityCalculator::OnBnClickedModify()
{
    if (TickedRowCount() == 0) {
        ShowSelectChannelFirst();
        return;
    }
    ShowChannelDialog(true);
}

// When every row is ticked the list is cleared in one step. Otherwise rows are walked from the
// last, so that removing one does not shift the rows still to be visited: with rows 1 and 3 of 0
// to 3 ticked, row 3 goes, then row 1. takeTopLevelItem hands the item over, hence the delete.
// Afterwards no ticked row is left, so m_allTicked is false.
void CDlgCapacityCalculator::OnBnClickedDelete()
{
    if (TickedRowCount() == 0) {
        ShowSelectChannelFirst();
        return;
    }
    m_bulkChange = true;
    if (m_allTicked) {
        m_channelList->clear();
    } else {
        for (int row = m_channelList->topLevelItemCount() - 1; row >= 0; --row) {
            if (m_channelList->topLevelItem(row)->checkState(ColumnCheck) == Qt::Checked)
                delete m_channelList->takeTopLevelItem(row);
        }
    }
    m_bulkChange = false;
    m_allTicked = false;
    Recalculate();
}

// Only the check column's header toggles; on an empty list nothing happens, so the flag cannot
// flip with no rows to tick.
void CDlgCapacityCalculator::OnHeaderClicked(int section)
{
    if (section != ColumnCheck || m_channelList->topLevelItemCount() == 0)
        return;
    m_allTicked = !m_allTicked;
    m_bulkChange = true;
    m_channelList->SetAllChecked(m_allTicked);
    m_bulkChange = false;
    Recalculate();
}

// Fires for any change to a row, text included, and is ignored during the page's own changes.
// Unticking clears m_allTicked. Ticking counts the rows again: with 3 rows and 2 ticked, ticking
// the third gives 3 == 3, so the next Delete clears the list and the next header click unticks
// every row.
void CDlgCapacityCalculator::OnItemChanged(QTreeWidgetItem* item)
{
    if (m_bulkChange)
        return;
    if (item->checkState(ColumnCheck) != Qt::Checked) {
        m_allTicked = false;
    } else if (!m_allTicked) {
        m_allTicked = TickedRowCount() == m_channelList->topLevelItemCount();
    }
    Recalculate();
}
