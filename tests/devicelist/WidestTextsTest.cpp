// The device list at its fullest: 1024 devices whose addresses and MACs are the widest the font
// can draw. Every count, row number, IP and MAC must show whole in its cell, or an installer
// reads a wrong number or an address he cannot use.
#include "CDlgDevInfo.h"
#include "CMyColorListCtrlEx.h"
#include "ProgramFolder.h"
#include "Workspace.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidgetItem>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A text cut to its cell's room ends in an ellipsis; one that fits is drawn whole.
bool FitsCell(const CMyColorListCtrlEx* list, const QTreeWidgetItem* item, int column)
{
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.fontMetrics = QFontMetrics(list->font());
    option.rect = list->visualItemRect(item);
    option.rect.setLeft(list->header()->sectionViewportPosition(column));
    option.rect.setWidth(list->header()->sectionSize(column));
    option.text = item->text(column);
    option.features = QStyleOptionViewItem::HasDisplay;
    if (item->data(column, Qt::CheckStateRole).isValid())
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QStyle* style = list->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
    // The delegate keeps this margin on each side of the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    return option.fontMetrics.horizontalAdvance(option.text) <= textRect.width() - 2 * margin;
}

bool FitsLabel(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

TEST(DeviceListWidestTexts, TheCountRowNumbersAddressesAndMacsOf1024DevicesShowWhole)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    Workspace workspace(folder.Path());
    workspace.Config().LoadConfig();
    QWidget window;
    window.resize(1211, 700);
    CDlgDevInfo panel(&window, workspace);
    panel.SetColumnMask(0x23FF);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Record texts only: nothing is sent anywhere.
    DeviceMap map;
    for (int i = 0; i < 1024; ++i) {
        DeviceRecord record;
        char mac[18];
        std::snprintf(mac, sizeof mac, "DD:DD:DD:DD:%02X:%02X", 0xD0 + i / 256, i % 256);
        record.mac = mac;
        record.ip = "255.255.255.255";
        InsertDevice(map, record);
    }
    ASSERT_EQ(map.size(), 1024u);
    panel.FillDeviceList(panel.DeviceList(), map);

    const auto* count = panel.findChild<QLabel*>(QStringLiteral("countValueLabel"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("1024"));
    EXPECT_TRUE(FitsLabel(count)) << count->fontMetrics().horizontalAdvance(count->text()) << " in "
                                  << count->contentsRect().width();

    const CMyColorListCtrlEx* list = panel.DeviceList();
    ASSERT_EQ(list->topLevelItemCount(), 1024);
    for (const int row : {0, 998, 1023}) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        EXPECT_EQ(item->text(0), QString::number(row + 1));
        EXPECT_TRUE(FitsCell(list, item, 0)) << "row number " << row + 1;
        EXPECT_TRUE(FitsCell(list, item, 1)) << "IP of row " << row + 1;
        EXPECT_TRUE(FitsCell(list, item, 2)) << "MAC of row " << row + 1 << ": " << item->text(2).toStdString();
    }
}

} // namespace
