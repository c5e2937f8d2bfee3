#pragma once

#include <QString>
#include <array>
#include <string>

struct DeviceRecord;

// The device list's columns as one table: for each column its header key, its width in pixels
// when shown, its cell text, how it sorts and what FIND searches in it. Column 0 is the row
// number beside the check box: it has no cell text of its own, does not sort and is not searched.
struct DeviceListColumnSpec
{
    const char* key;
    int width;
    // The cell's text; null for the row-number column.
    QString (*cellText)(const DeviceRecord& record);
    // -1, 0 or 1 as a sorts before, with or after b; null for a column that does not sort.
    int (*compare)(const DeviceRecord& a, const DeviceRecord& b);
    // The narrow text FIND searches; null for a column FIND never searches.
    std::string (*findText)(const DeviceRecord& record);
};

constexpr int kDeviceListColumnCount = 14;
// The column that shows whether the device is logged in.
constexpr int kDeviceListLoginColumn = 13;

const std::array<DeviceListColumnSpec, kDeviceListColumnCount>& DeviceListColumns();
