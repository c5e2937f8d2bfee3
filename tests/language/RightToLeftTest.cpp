#include "BatchPageFixture.h"
#include "BidiText.h"
#include "CDlgCapacityCalculator.h"
#include "CDlgMainMenu.h"
#include "CDlgSetAbout.h"
#include "CDlgSetting.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CMyTreeCtrl.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "UserMessages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGlyphRun>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextLayout>
#include <functional>
#include <vector>

// The program in Arabic: every control keeps its place while its text runs right to left, joined
// captions read caption first, and English brings back the left-to-right program. With
// KESTREL_SHOT_DIR set, the pictures of the main window, its pages, the settings pages and a
// message box in Arabic are saved there as PNG.
namespace {

constexpr int kArabic = 20;
constexpr int kEnglish = 0;

const QString kFsi(QChar(BidiText::kFirstStrongIsolate));
const QString kPdi(QChar(BidiText::kPopDirectionalIsolate));

// Where a run of characters of a one-line text lands when the text is laid out as a
// right-to-left paragraph in this font: the left and right edges of its glyphs.
struct Span
{
    qreal left = 0;
    qreal right = 0;
};

class RightToLeftLine
{
public:
    RightToLeftLine(const QString& text, const QFont& font) : m_layout(text, font)
    {
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        QTextLine line = m_layout.createLine();
        line.setLineWidth(2000);
        m_layout.endLayout();
    }

    Span Of(const QString& part) const
    {
        const qsizetype from = m_layout.text().indexOf(part);
        EXPECT_GE(from, 0) << part.toStdString();
        QRectF box;
        for (const QGlyphRun& run : m_layout.glyphRuns(static_cast<int>(from), static_cast<int>(part.size())))
            box |= run.boundingRect();
        return {box.left(), box.right()};
    }

private:
    QTextLayout m_layout;
};

// The box of the pixels that differ from their line's left-most pixel.
QRect InkBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(0, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage Picture(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class RightToLeftTest : public BatchPageFixture
{
protected:
    void TearDown() override
    {
        if (m_window)
            SetLanguage(kEnglish);
        BatchPageFixture::TearDown();
    }

    void SetLanguage(int index)
    {
        platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, static_cast<platform::WPARAM>(index), 0);
        Settle();
    }

    // Relayed messages are posted on in turn (window, settings, its pages); a few passes deliver
    // the whole chain.
    static void Settle()
    {
        for (int pass = 0; pass < 8; ++pass)
            QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static QImage Shot(QWidget* widget, const char* name)
    {
        Settle();
        const QImage picture = Picture(widget);
        const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(folder + QStringLiteral("/arabic-") + QLatin1String(name) + QStringLiteral(".png"));
        }
        return picture;
    }

    template <typename T> T* Child(QWidget* parent, const char* name) const
    {
        T* child = parent->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Every widget shown in these windows with its place; the parts inside a list or tree
    // (viewport, scroll bars, header) belong to the control, which lays them out itself.
    static QHash<QWidget*, QRect> Places(std::initializer_list<QWidget*> windows)
    {
        QHash<QWidget*, QRect> places;
        for (QWidget* window : windows) {
            places.insert(window, window->geometry());
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                bool inside = false;
                for (QWidget* up = widget->parentWidget(); up != nullptr && up != window;
                     up = up->parentWidget())
                    inside = inside || qobject_cast<QAbstractScrollArea*>(up) != nullptr;
                if (!inside && widget->isVisible())
                    places.insert(widget, widget->geometry());
            }
        }
        return places;
    }

    CDlgSetting* OpenSettings()
    {
        QTest::mouseClick(m_window->MainMenu()->SettingButton(), Qt::LeftButton);
        Settle();
        return m_window->Setting();
    }
};

TEST_F(RightToLeftTest, MainWindowTextsRunRightToLeftAndNoControlMoves)
{
    OpenBatch();
    CDlgSetting* settings = OpenSettings();
    // Each page of the main window and of the settings window, shown in turn.
    CDlgMainMenu* menu = m_window->MainMenu();
    const std::vector<std::function<void()>> pages = {
        [menu] { menu->OnBnClickedOperate(); },
        [menu] { menu->OnBnClickedCapacity(); },
        [menu, settings] {
            menu->OnBnClickedDevInfo();
            settings->SwitchPage(CDlgSetting::Page::SearchParam);
        },
        [settings] { settings->SwitchPage(CDlgSetting::Page::DevInfo); },
        [settings] { settings->SwitchPage(CDlgSetting::Page::About); },
    };
    std::vector<QHash<QWidget*, QRect>> places;
    for (const auto& showPage : pages) {
        showPage();
        Settle();
        places.push_back(Places({m_window.get(), settings}));
    }
    const QImage english = Picture(m_window.get());
    const QRect titleBand(0, 0, CKestrelDlg::kWidth, CKestrelDlg::kTitleBandHeight);
    CxSkinButton* menuButton = menu->OperateButton();
    const QRect menuIcon(menuButton->mapTo(m_window.get(), QPoint(0, 0)), QSize(menuButton->width(), 24));

    SetLanguage(kArabic);
    ASSERT_TRUE(CLanguage::IsRightToLeft());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    int compared = 0;
    for (std::size_t page = 0; page < pages.size(); ++page) {
        pages[page]();
        Settle();
        for (auto place = places[page].cbegin(); place != places[page].cend(); ++place) {
            ++compared;
            EXPECT_EQ(place.key()->geometry(), place.value())
                << place.key()->metaObject()->className() << " " << place.key()->objectName().toStdString();
        }
    }
    EXPECT_GT(compared, 250);

    // Every text control of the pages runs right to left; lists keep their columns.
    CDlgDevInfo* panel = Panel();
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        const bool textControl =
            qobject_cast<QLabel*>(control) != nullptr || qobject_cast<QAbstractButton*>(control) != nullptr ||
            qobject_cast<QLineEdit*>(control) != nullptr || qobject_cast<QComboBox*>(control) != nullptr;
        if (textControl) {
            EXPECT_TRUE(control->isRightToLeft()) << control->objectName().toStdString();
        }
    }

    EXPECT_EQ(List()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(List()->header()->sectionViewportPosition(0), 0);
    EXPECT_TRUE(Page()->findChild<CMyTreeCtrl*>()->isRightToLeft());

    // A label whose translation starts with a Latin word still reads from the right; an edit
    // holding an address aligns it from the right.
    auto* dnsLabel = Child<QLabel>(panel, "primaryDnsLabel");
    ASSERT_TRUE(dnsLabel->text().startsWith(QStringLiteral("DNS")));
    EXPECT_GE(InkBox(Picture(dnsLabel)).right(), dnsLabel->width() - 3);
    auto* startAddress = Child<QLineEdit>(panel, "startAddressEdit");
    EXPECT_EQ(startAddress->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_GT(InkBox(Picture(startAddress).copy(startAddress->rect().adjusted(3, 3, -3, -3))).left(),
              startAddress->width() / 2);

    // Nothing in the caption bar moves or turns round: logo, title, help, minimise, maximise and
    // close look as they did. The menu's icons neither.
    const QImage arabic = Shot(m_window.get(), "main-window");
    EXPECT_EQ(arabic.copy(titleBand), english.copy(titleBand));
    EXPECT_EQ(arabic.copy(menuIcon), english.copy(menuIcon));
    EXPECT_NE(arabic, english);
}

TEST_F(RightToLeftTest, DeviceCountReadsCaptionFirstWithTheCountApart)
{
    OpenBatch();
    m_window->MainMenu()->OnBnClickedDevInfo();
    auto* caption = Child<QLabel>(Panel(), "countCaptionLabel");
    auto* count = Child<QLabel>(Panel(), "countValueLabel");
    ASSERT_EQ(caption->text(), QStringLiteral("Devices found"));
    ASSERT_EQ(count->text(), QStringLiteral("4"));

    SetLanguage(kArabic);
    const QString devicesFound = CLanguage::Text("tx.dev_num_descri");
    ASSERT_TRUE(BidiText::HasRightToLeftLetters(devicesFound));
    EXPECT_EQ(caption->text(), devicesFound + QStringLiteral(" ") + kFsi + QStringLiteral("4") + kPdi);
    EXPECT_EQ(count->text(), QString());
    const QImage shown = Picture(caption);
    EXPECT_GE(InkBox(shown).right(), caption->width() - 3);
    EXPECT_LE(InkBox(shown).width(), caption->width());

    // The caption at the right, then the count left of it, a blank apart.
    const RightToLeftLine line(caption->text(), caption->font());
    const Span words = line.Of(devicesFound);
    const Span number = line.Of(QStringLiteral("4"));
    EXPECT_LT(number.right, words.left);
    EXPECT_GE(words.left - number.right,
              QFontMetricsF(caption->font()).horizontalAdvance(QLatin1Char(' ')) - 1);

    // The next search's count follows.
    m_simulator->stop();
    Panel()->OnBnClickedSearch();
    SettleSearch();
    EXPECT_EQ(caption->text(), devicesFound + QStringLiteral(" ") + kFsi + QStringLiteral("0") + kPdi);
}

TEST_F(RightToLeftTest, AboutLinesReadCaptionFirstAndTimesKeepTheirOrder)
{
    OpenBatch();
    SetLanguage(kArabic);
    CDlgSetting* settings = OpenSettings();
    settings->SwitchPage(CDlgSetting::Page::About);
    Settle();
    auto* version = Child<QLabel>(settings, "versionLabel");
    auto* release = Child<QLabel>(settings, "releaseTimeLabel");
    const QString versionCaption = CLanguage::Text("tx.Version");
    const QString releaseCaption = CLanguage::Text("tx.Release");
    EXPECT_EQ(version->text(), versionCaption + QStringLiteral(" ") + kFsi + QStringLiteral("V1.0.0") + kPdi);
    EXPECT_EQ(release->text(),
              releaseCaption + QStringLiteral(" ") + kFsi + QStringLiteral("2026-12-12  18:00:00") + kPdi);
    for (QLabel* caption : settings->AboutPage()->findChildren<QLabel*>()) {
        if (caption != version && caption != release && caption->objectName().isEmpty()) {
            EXPECT_EQ(caption->text(), QString());
        }
    }

    const RightToLeftLine versionLine(version->text(), version->font());
    EXPECT_LT(versionLine.Of(QStringLiteral("V1.0.0")).right, versionLine.Of(versionCaption).left);
    const RightToLeftLine releaseLine(release->text(), release->font());
    const Span date = releaseLine.Of(QStringLiteral("2026-12-12"));
    const Span time = releaseLine.Of(QStringLiteral("18:00:00"));
    EXPECT_LT(time.right, releaseLine.Of(releaseCaption).left);
    // Inside the value, the date still comes before the time, left to right.
    EXPECT_LT(date.right, time.left);
    EXPECT_GE(InkBox(Picture(version)).right(), version->width() - 3);
    Shot(settings, "settings-about");

    // English again: each label its own part.
    SetLanguage(kEnglish);
    EXPECT_EQ(version->text(), QStringLiteral("V1.0.0"));
    EXPECT_EQ(release->text(), QStringLiteral("2026-12-12  18:00:00"));
    EXPECT_FALSE(version->isRightToLeft());
}

TEST_F(RightToLeftTest, EnglishAgainRestoresTheLeftToRightWindow)
{
    OpenBatch();
    m_window->MainMenu()->OnBnClickedDevInfo();
    Settle();
    auto* startAddress = Child<QLineEdit>(Panel(), "startAddressEdit");
    const Qt::Alignment addressAlignment = startAddress->alignment();
    const QImage before = Picture(m_window.get());

    SetLanguage(kArabic);
    ASSERT_NE(Picture(m_window.get()), before);
    SetLanguage(kEnglish);
    EXPECT_FALSE(CLanguage::IsRightToLeft());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(Panel()->isRightToLeft());
    EXPECT_EQ(startAddress->alignment(), addressAlignment);
    EXPECT_EQ(Child<QLabel>(Panel(), "countCaptionLabel")->text(), QStringLiteral("Devices found"));
    EXPECT_EQ(Child<QLabel>(Panel(), "countValueLabel")->text(), QStringLiteral("4"));
    // The same window as before, pixel for pixel.
    EXPECT_EQ(Picture(m_window.get()), before);
}

TEST_F(RightToLeftTest, MessageBoxRunsRightToLeftAndKeepsItsPicture)
{
    OpenBatch();
    const auto show = [this](CDlgTip& tip) {
        tip.SetMessage(CLanguage::Text("msg.Exit"), CLanguage::Text("msg.Msg"), true, true,
                       CDlgTip::kStyleQuestion);
        tip.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tip));
        Settle();
    };
    CDlgTip english(m_window.get());
    show(english);
    const QImage englishPicture = Picture(Child<QLabel>(&english, "pictureLabel"));
    const QRect englishText = InkBox(Picture(Child<QLabel>(&english, "textLabel")));
    english.hide();

    SetLanguage(kArabic);
    CDlgTip arabic(m_window.get());
    show(arabic);
    auto* text = Child<QLabel>(&arabic, "textLabel");
    EXPECT_TRUE(text->isRightToLeft());
    EXPECT_LE(englishText.left(), 2);
    EXPECT_GE(InkBox(Picture(text)).right(), text->width() - 3);
    EXPECT_EQ(Picture(Child<QLabel>(&arabic, "pictureLabel")), englishPicture);
    for (const char* name : {"okButton", "cancelButton", "closeButton", "textLabel", "pictureLabel"})
        EXPECT_EQ(Child<QWidget>(&arabic, name)->geometry(), Child<QWidget>(&english, name)->geometry())
            << name;
    const QImage picture = Shot(&arabic, "message-box");
    EXPECT_EQ(picture.size(), arabic.size());
    arabic.hide();
}

TEST_F(RightToLeftTest, PagesInArabic)
{
    OpenBatch();
    SetLanguage(kArabic);

    // The device list with its devices.
    m_window->MainMenu()->OnBnClickedDevInfo();
    const QImage devices = Shot(m_window.get(), "device-list");
    EXPECT_EQ(devices.size(), QSize(CKestrelDlg::kWidth, CKestrelDlg::kHeight));
    EXPECT_EQ(List()->topLevelItemCount(), 4);

    // The batch page with statuses: a reboot of three devices, one of which refuses the login.
    m_window->MainMenu()->OnBnClickedOperate();
    Check({kMac1, kMac2, kMacOtherPassword});
    CDlgTip::setNextAnswer(1); // end box
    platform::SendMessage(Page(), WM_USER_REBOOT);
    const QString failed = CLanguage::Text("info.Login_fail");
    ASSERT_TRUE(BidiText::HasRightToLeftLetters(failed));
    EXPECT_EQ(ItemText(kMacOtherPassword),
              kFsi + QStringLiteral("127.1.0.23") + kPdi + QStringLiteral("  ") + failed);
    const QImage batch = Shot(m_window.get(), "batch-page");
    const QPoint page = Page()->mapTo(m_window.get(), QPoint(0, 0));
    EXPECT_EQ(QColor(batch.pixel(page + QPoint(12, 300))), QColor(243, 245, 247));

    m_window->MainMenu()->OnBnClickedCapacity();
    const QImage capacity = Shot(m_window.get(), "capacity-calculator");
    EXPECT_NE(capacity, batch);
    EXPECT_TRUE(m_window->Calculator()->isRightToLeft());

    CDlgSetting* settings = OpenSettings();
    const struct
    {
        CDlgSetting::Page page;
        const char* name;
    } pages[] = {{CDlgSetting::Page::Language, "settings-language"},
                 {CDlgSetting::Page::SearchParam, "settings-search"},
                 {CDlgSetting::Page::DevInfo, "settings-columns"},
                 {CDlgSetting::Page::About, "settings-about"}};
    for (const auto& shown : pages) {
        settings->SwitchPage(shown.page);
        const QImage picture = Shot(settings, shown.name);
        EXPECT_EQ(picture.size(), QSize(CDlgSetting::kWidth, CDlgSetting::kHeight));
        EXPECT_EQ(QColor(picture.pixel(300, 10)), QColor(49, 49, 49)) << shown.name;
    }
    // The check box's caption stays beside its box.
    auto* autoSearch = Child<QLabel>(settings, "autoSearchLabel");
    settings->SwitchPage(CDlgSetting::Page::SearchParam);
    EXPECT_LE(InkBox(Picture(autoSearch)).left(), 2);
    settings->OnBnClickedCancel();
}

} // namespace
