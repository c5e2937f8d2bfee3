#pragma once

#include "CDlgPage.h"

#include <array>
#include <cstdint>

class QCheckBox;

// Settings page: which columns the device list shows. Box n stands for bit n of the column
// mask (n = 1..13); IP, MAC and login state are always shown, so their boxes are disabled.
class CDlgSetDevInfo final : public CDlgPage
{
public:
    static constexpr int kFirstBit = 1;
    static constexpr int kLastBit = 13;
    static constexpr int kModelBit = 8;

    explicit CDlgSetDevInfo(QWidget* parent);

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    std::uint32_t ColumnMask() const { return m_columnMask; }
    void SetColumnMask(std::uint32_t mask) { m_columnMask = mask; }
    void SetModelColumnShown(bool shown) { m_modelColumnShown = shown; }
    // Reads the boxes into the page's mask and returns it.
    std::uint32_t GetMask();

    QCheckBox* Box(int bit) const { return m_columnChecks.at(static_cast<std::size_t>(bit)); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateLanguage();

    // Index = bit number; index 0 (the row number column) has no box.
    std::array<QCheckBox*, kLastBit + 1> m_columnChecks{};
    std::uint32_t m_columnMask = 0x23FF;
    bool m_modelColumnShown = true;
    bool m_firstShow = true;
};
