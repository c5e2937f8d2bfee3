/*
 * Builds the column-choice page: one check box per mask bit from 1 to 13, placed in two columns,
 * with captions from kCaptionKeys. The mask lives in m_columnMask. showEvent writes it into the
 * boxes every time the page appears, and GetMask reads the boxes back and stores the result. Any
 * choices not collected through GetMask are therefore overwritten on the next show.
 */
#include "CDlgSetDevInfo.h"

#include "Language.h"
#include "UserMessages.h"

#include <QCheckBox>
#include <QKeyEvent>

namespace {

// Caption keys by bit number.
constexpr const char* kCaptionKeys[] = {
    nullptr,           "ck.IP",         "ck.MAC",   "ck.Type",  "ck.Version",  "ck.HTTP_port",
    "ck.TCP_port",     "ck.Onvif_port", "ck.Model", "ck.Cloud", "ck.Dev_time", "ck.Dev_start_time",
    "ck.Release_time", "ck.Login_state"};

// Two columns of boxes, bit 1 at the top left, then row by row.
QRect BoxPlace(int bit)
{
    // Example: bit 8 gives slot 7, which is column 1, row 3, so the box sits at (220, 122).
    const int slot = bit - 1;
    return QRect(30 + (slot % 2) * 190, 20 + (slot / 2) * 34, 180, 26);
}

} // namespace

CDlgSetDevInfo::CDlgSetDevInfo(QWidget* parent) : CDlgPage(parent)
{
    setObjectName(QStringLiteral("CDlgSetDevInfo"));
    for (int bit = kFirstBit; bit <= kLastBit; ++bit) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("columnCheck%1").arg(bit));
        box->setGeometry(BoxPlace(bit));
        m_columnChecks[static_cast<std::size_t>(bit)] = box;
    }
    // IP, MAC and login state can never be hidden.
    Box(1)->setEnabled(false);
    Box(2)->setEnabled(false);
    Box(13)->setEnabled(false);
    UpdateLanguage();
}

void CDlgSetDevInfo::showEvent(QShowEvent* event)
{
    CDlgPage::showEvent(event);
    if (m_firstShow) {
        m_firstShow = false;
        // This runs only at the first show, so SetModelColumnShown has to be called before then.
        // Boxes 9, 11 and 13 move into the places of 8, 9 and 11, while boxes 10 and 12 stay where
        // they are.
        if (!m_modelColumnShown) {
            // Close the gap the model box leaves.
            Box(kModelBit)->hide();
            Box(9)->setGeometry(BoxPlace(kModelBit));
            Box(11)->setGeometry(BoxPlace(9));
            Box(13)->setGeometry(BoxPlace(11));
        }
    }
    // The default mask 0x23FF sets bits 0 to 9 and bit 13, so boxes 1 to 9 and 13 are checked and
    // boxes 10 to 12 are not.
    for (int bit = kFirstBit; bit <= kLastBit; ++bit)
        Box(bit)->setChecked((m_columnMask >> bit) & 1u);
}

// Bit 0 is never set, because no box exists for it. A hidden model box still reports the checked
// state it was given from the mask.
std::uint32_t CDlgSetDevInfo::GetMask()
{
    std::uint32_t mask = 0;
    for (int bit = kFirstBit; bit <= kLastBit; ++bit) {
        if (Box(bit)->isChecked())
            mask |= 1u << bit;
    }
    m_columnMask = mask;
    return mask;
}

void CDlgSetDevInfo::UpdateLanguage()
{
    // The loop starts at bit 1, so the null key at index 0 is never looked up.
    for (int bit = kFirstBit; bit <= kLastBit; ++bit)
        Box(bit)->setText(CLanguage::Text(kCaptionKeys[bit]));
}

platform::LRESULT CDlgSetDevInfo::handleMessage(unsigned message, platform::WPARAM, platform::LPARAM)
{
    if (message == WM_USER_LANGUAGE) {
        UpdateLanguage();
        return 1;
    }
    return 0;
}
