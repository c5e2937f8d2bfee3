#pragma once

#include "CDlgPage.h"
#include "CapacityMath.h"

#include <QFont>
#include <vector>

class CDlgCapacityChannelInfo;
class CMyColorListCtrlEx;
class CxSkinButton;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
struct CapacityChannelRecord;

// The storage capacity calculator page (page id 14) of the main window. The user builds channel
// rows through the channel row dialog, ticks the rows that count and reads the days a disk
// holds, the disk a number of days needs, the total bandwidth and channels, and the total of
// the bit-rate column. Nothing is stored: the rows live while the program runs.
class CDlgCapacityCalculator final : public CDlgPage
{
    Q_OBJECT

public:
    // Columns of the channel list.
    enum Column
    {
        ColumnCheck,
        ColumnChannels,
        ColumnStandard,
        ColumnEncoding,
        ColumnQuality,
        ColumnResolution,
        ColumnFrameRate,
        ColumnBitRate,
        ColumnCount
    };

    static constexpr int kPageInset = 60;
    static QColor PanelColor() { return QColor(243, 245, 247); }
    static QColor ResultColor() { return QColor(88, 108, 175); }

    explicit CDlgCapacityCalculator(QWidget* parent);
    ~CDlgCapacityCalculator() override;

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    void OnAddChannel(const CapacityChannelRecord& record);
    void OnModifyChannel(const CapacityChannelRecord& record);
    void CalcRecordDays();
    void CalcDiskSpace();
    void CalcBandwidth();
    void GetTotalBitrate();

    CDlgCapacityChannelInfo* ChannelDialog() const { return m_channelDialog; }
    CMyColorListCtrlEx* ChannelList() const { return m_channelList; }
    bool AllTicked() const { return m_allTicked; }
    int RecordDays() const { return m_recordDays; }
    int DiskSpaceGb() const { return m_diskSpaceGb; }
    int BandwidthMbps() const { return m_bandwidthMbps; }
    int ChannelTotal() const { return m_channelTotal; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Areas
    {
        QRect leftPanel;
        QRect rightColumn;
        QRect diskBox;
        QRect timeBox;
        QRect bandwidthBox;
        QRect band;
    };
    Areas ComputeAreas() const;
    void LayoutControls();
    void ReText();
    void Recalculate();
    // Channels and bit rates of the ticked rows, from the records the rows were filled from.
    std::vector<CapacityMath::Row> CountedRows() const;
    int TickedRowCount() const;
    void FillRow(QTreeWidgetItem* item, const CapacityChannelRecord& record);
    void ShowChannelDialog(bool modify);
    void ShowSelectChannelFirst();
    static int EditNumber(const QLineEdit* edit);
    // "30 Days": the number, a blank and the translated unit.
    static QString DaysText(int days);

    void OnBnClickedAdd();
    void OnBnClickedModify();
    void OnBnClickedDelete();
    void OnHeaderClicked(int section);
    void OnItemChanged(QTreeWidgetItem* item);

    bool m_allTicked = false;
    // Set while the page changes many rows itself, so that it recalculates once at the end.
    bool m_bulkChange = false;
    int m_recordDays = 0;
    int m_diskSpaceGb = 0;
    int m_bandwidthMbps = 0;
    int m_channelTotal = 0;
    QFont m_resultFont;

    CxSkinButton* m_addButton;
    CxSkinButton* m_modifyButton;
    CxSkinButton* m_deleteButton;
    CMyColorListCtrlEx* m_channelList;
    QLabel* m_totalBitrateTipLabel;
    QLabel* m_totalBitrateLabel;
    QLabel* m_internetSpeedTipLabel;

    QLabel* m_diskBoxTitleLabel;
    QLabel* m_diskSizeLabel;
    QLineEdit* m_diskSizeEdit;
    QLabel* m_diskSizeUnitLabel;
    QLabel* m_diskHoursLabel;
    QLineEdit* m_diskHoursEdit;
    QLabel* m_diskHoursUnitLabel;
    QLabel* m_recordDaysCaptionLabel;
    QLabel* m_recordDaysLabel;

    QLabel* m_timeBoxTitleLabel;
    QLabel* m_daysLabel;
    QLineEdit* m_daysEdit;
    QLabel* m_daysUnitLabel;
    QLabel* m_timeHoursLabel;
    QLineEdit* m_timeHoursEdit;
    QLabel* m_timeHoursUnitLabel;
    QLabel* m_diskSpaceCaptionLabel;
    QLabel* m_diskSpaceLabel;

    QLabel* m_bandwidthCaptionLabel;
    QLabel* m_bandwidthLabel;
    QLabel* m_channelTotalCaptionLabel;
    QLabel* m_channelTotalLabel;

    CDlgCapacityChannelInfo* m_channelDialog;
};
