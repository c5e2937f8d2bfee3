/*
 * Tests the two modes of the quick setup dialog. In general mode each item's check box enables its
 * own field. In network mode the item boxes and fields are disabled, and a network box, checked on
 * entry, enables the address, mask and gateway. Typing an address fills in the gateway and mask
 * from it. OnSave accepts the dialog and copies into Result only the values whose boxes are
 * checked, and a box stays checked while the other mode is shown. SetUp runs OnInitDialog before
 * showing the dialog, so every test starts from the presets.
 */
#include "CModifyConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class QuickSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog.OnInitDialog();
        m_dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog));
    }
    void TypeAddress(const QString& text)
    {
        // Clears the field first so the typed keys replace the address; the gateway and mask then
        // follow the final text.
        m_dialog.AddressEdit()->clear();
        QTest::keyClicks(m_dialog.AddressEdit(), text);
    }
    // Clicks a check box or radio button on its indicator, which is all of it that takes a
    // click when the box is wider than its caption.
    static void ClickBox(QAbstractButton* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    CModifyConfigDlg m_dialog;
};

TEST_F(QuickSetupTest, OpensInGeneralModeWithThePresets)
{
    EXPECT_EQ(m_dialog.Mode(), 0);
    EXPECT_TRUE(m_dialog.GeneralRadio()->isChecked());
    EXPECT_EQ(m_dialog.LanguageCombo()->count(), 22);
    EXPECT_EQ(m_dialog.LanguageCombo()->currentText(), QStringLiteral("简体中文"));
    EXPECT_EQ(m_dialog.LanguageCombo()->itemData(21).toInt(), 21);
    EXPECT_EQ(m_dialog.VideoStandardCombo()->currentText(), QStringLiteral("PAL"));
    EXPECT_EQ(m_dialog.ResolutionCombo()->currentText(), QStringLiteral("1024*768"));
    EXPECT_EQ(m_dialog.ResolutionCombo()->currentData().toInt(), 3);
    EXPECT_EQ(m_dialog.AddressEdit()->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(m_dialog.MaskEdit()->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(m_dialog.GatewayEdit()->text(), QStringLiteral("192.168.1.1"));
    for (int item = 0; item < CModifyConfigDlg::kItemCount; ++item) {
        // Items after kResolution have their boxes disabled even in general mode; every other box
        // is enabled.
        const bool countItem = item > CModifyConfigDlg::kResolution;
        EXPECT_EQ(m_dialog.ItemCheck(item)->isEnabled(), !countItem) << item;
        EXPECT_FALSE(m_dialog.ItemField(item)->isEnabled()) << "unchecked: " << item;
    }
    EXPECT_FALSE(m_dialog.NetworkCheck()->isEnabled());
    EXPECT_FALSE(m_dialog.AddressEdit()->isEnabled());
}

TEST_F(QuickSetupTest, ItemBoxEnablesItsField)
{
    ClickBox(m_dialog.ItemCheck(CModifyConfigDlg::kVideoStandard));
    EXPECT_TRUE(m_dialog.ItemField(CModifyConfigDlg::kVideoStandard)->isEnabled());
    EXPECT_FALSE(m_dialog.ItemField(CModifyConfigDlg::kLanguage)->isEnabled());
    ClickBox(m_dialog.ItemCheck(CModifyConfigDlg::kVideoStandard));
    EXPECT_FALSE(m_dialog.ItemField(CModifyConfigDlg::kVideoStandard)->isEnabled());
}

TEST_F(QuickSetupTest, NetworkModeSwapsTheFields)
{
    ClickBox(m_dialog.ItemCheck(CModifyConfigDlg::kLanguage));
    ClickBox(m_dialog.NetworkRadio());
    EXPECT_EQ(m_dialog.Mode(), 1);
    for (int item = 0; item < CModifyConfigDlg::kItemCount; ++item) {
        EXPECT_FALSE(m_dialog.ItemCheck(item)->isEnabled());
        EXPECT_FALSE(m_dialog.ItemField(item)->isEnabled());
    }
    EXPECT_TRUE(m_dialog.NetworkCheck()->isEnabled());
    // Entering network mode checks the network box, so the address field opens enabled.
    EXPECT_TRUE(m_dialog.NetworkCheck()->isChecked());
    EXPECT_TRUE(m_dialog.AddressEdit()->isEnabled());
    ClickBox(m_dialog.NetworkCheck());
    EXPECT_FALSE(m_dialog.AddressEdit()->isEnabled());
    EXPECT_FALSE(m_dialog.GatewayEdit()->isEnabled());
    // Back in general mode the language field comes back with its flag.
    ClickBox(m_dialog.GeneralRadio());
    EXPECT_TRUE(m_dialog.ItemField(CModifyConfigDlg::kLanguage)->isEnabled());
    EXPECT_FALSE(m_dialog.NetworkCheck()->isEnabled());
}

TEST_F(QuickSetupTest, AddressDerivesGatewayAndMask)
{
    ClickBox(m_dialog.NetworkRadio());
    const struct
    {
        const char* address;
        const char* gateway;
        const char* mask;
    } cases[]{
        {"172.20.5.9", "172.20.5.1", "255.255.0.0"},     {"8.8.8.8", "8.8.8.1", "0.0.0.0"},
        {"10.1.2.3", "10.1.2.1", "255.0.0.0"},           {"192.168.7.40", "192.168.7.1", "255.255.255.0"},
        {"192.168.255.255", "192.168.255.1", "0.0.0.0"}, {"172.32.0.1", "172.32.0.1", "0.0.0.0"},
    };
    for (const auto& c : cases) {
        TypeAddress(QString::fromLatin1(c.address));
        EXPECT_EQ(m_dialog.GatewayEdit()->text(), QString::fromLatin1(c.gateway)) << c.address;
        EXPECT_EQ(m_dialog.MaskEdit()->text(), QString::fromLatin1(c.mask)) << c.address;
    }
}

TEST_F(QuickSetupTest, SaveStoresOnlyTheCheckedItems)
{
    ClickBox(m_dialog.ItemCheck(CModifyConfigDlg::kResolution));
    m_dialog.ResolutionCombo()->setCurrentIndex(1);
    m_dialog.VideoStandardCombo()->setCurrentIndex(1); // not checked: not stored
    // Only the resolution box is checked, so only the resolution reaches Result.
    m_dialog.OnSave();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.Result().resolution, 5);
    EXPECT_EQ(m_dialog.Result().videoStandard, 0);
    EXPECT_EQ(m_dialog.Result().language, 0);
    // General mode saves no address.
    EXPECT_TRUE(m_dialog.Result().ip.empty());

    ClickBox(m_dialog.NetworkRadio());
    TypeAddress(QStringLiteral("172.20.5.9"));
    // Saving again in network mode adds the address, mask and gateway to what was stored before.
    m_dialog.OnSave();
    EXPECT_EQ(m_dialog.Result().ip, "172.20.5.9");
    EXPECT_EQ(m_dialog.Result().mask, "255.255.0.0");
    EXPECT_EQ(m_dialog.Result().gateway, "172.20.5.1");
    EXPECT_EQ(m_dialog.Result().resolution, 5) << "the box stays checked behind the network mode";
}

} // namespace
