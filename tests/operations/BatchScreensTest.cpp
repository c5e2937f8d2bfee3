#include "BatchPageFixture.h"
#include "CDlgModifyPassword.h"
#include "CDlgModifyPort.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CMyTreeCtrl.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "UserMessages.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

// Looks at the batch page as the user sees it: each panel, statuses on the items, in English and
// Chinese. With KESTREL_SHOT_DIR set, each picture is also saved there as PNG.
namespace {

using BatchScreens = BatchPageFixture;

QImage Shot(QWidget* widget, const QString& name)
{
    QTest::qWait(50);
    const QImage picture = widget->grab().toImage();
    const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(folder + QStringLiteral("/batch-") + name + QStringLiteral(".png"));
    }
    return picture;
}

TEST_F(BatchScreens, EveryPanelWithStatusesInEnglishAndChinese)
{
    OpenBatch();
    Page()->UpgradePanel()->PathEdit()->setText(QStringLiteral("/srv/firmware/cam-v2.upf"));
    for (const auto& [language, suffix] : {std::pair{0, "english"}, std::pair{1, "chinese"}}) {
        platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, static_cast<platform::WPARAM>(language), 0);
        QTest::qWait(50);
        // Statuses in this language: a reboot of three devices, one of which refuses the login.
        Check({kMac1, kMac2, kMacOtherPassword});
        CDlgTip::setNextAnswer(1); // end box
        platform::SendMessage(Page(), WM_USER_REBOOT);
        ASSERT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "info.Login_fail"));
        QString rule = CLanguage::Text("tx.PassWordRule");
        Page()->PasswordPanel()->SetRuleText(rule.replace(QStringLiteral("PT"), QStringLiteral("2"))
                                                 .replace(QStringLiteral("PL"), QStringLiteral("8")));
        const struct
        {
            int id;
            const char* name;
        } panels[] = {{CDlgOperate::kPanelUpgrade, "upgrade"},
                      {CDlgOperate::kPanelConfiguration, "configuration"},
                      {CDlgOperate::kPanelPassword, "password"},
                      {CDlgOperate::kPanelPorts, "ports"},
                      {CDlgOperate::kPanelReboot, "reboot"}};
        QImage previous;
        for (const auto& panel : panels) {
            QTest::mouseClick(Page()->TabButton(panel.id), Qt::LeftButton);
            const QImage picture = Shot(m_window.get(), QString::fromLatin1(panel.name) + QLatin1Char('-') +
                                                            QLatin1String(suffix));
            ASSERT_EQ(picture.size(), m_window->size());
            // The frames' colour left of the tree and on the tab column; each panel looks different.
            const QPoint page = Page()->mapTo(m_window.get(), QPoint(0, 0));
            EXPECT_EQ(QColor(picture.pixel(page + QPoint(12, 300))), QColor(243, 245, 247));
            EXPECT_EQ(QColor(picture.pixel(page + QPoint(302, 400))), QColor(243, 245, 247));
            EXPECT_NE(picture, previous);
            previous = picture;
        }
    }
    platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, 0, 0);
}

} // namespace
