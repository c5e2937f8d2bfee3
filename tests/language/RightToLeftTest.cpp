#include "BatchPageFixture.h"
#include "BidiText.h"
#include "CDlgCapacityCalculator.h"
#include "CDlgMainMenu.h"
#include "CDlgSetAbout.h"
#include "CDlgSetting.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CMyColorListCtrlEx.h"
#include "CMyTreeCtrl.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "UserMessages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGlyphRun>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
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

// The columns in which two pictures of the same size differ.
std::vector<bool> DifferingColumns(const QImage& one, const QImage& other)
{
    std::vector<bool> columns(static_cast<std::size_t>(one.width()), false);
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            if (one.pixel(x, y) != other.pixel(x, y))
                columns[static_cast<std::size_t>(x)] = true;
        }
    }
    return columns;
}

// The ink of a check box's caption: the box drawn with its text less the box drawn without.
QRect CaptionInk(QCheckBox* box)
{
    const QImage with = Picture(box);
    const QString caption = box->text();
    box->setText(QString());
    const QImage without = Picture(box);
    box->setText(caption);
    QRect ink;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QRect IndicatorOf(const QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
}

// A tree item's text as the tree draws it, split in two at the widest gap between its glyphs (the
// two blanks between an address and its suffix): the ink columns of each part, in the row.
struct DrawnParts
{
    Span left;
    Span right;
};

DrawnParts DrawnItemParts(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QRect row = tree->visualItemRect(item);
    const QImage with = tree->viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
    const QString text = item->text(0);
    const QSignalBlocker blocker(tree);
    item->setText(0, QString());
    const QImage without = tree->viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
    item->setText(0, text);
    const std::vector<bool> ink = DifferingColumns(with, without);
    const auto first = std::find(ink.begin(), ink.end(), true);
    const auto last = std::find(ink.rbegin(), ink.rend(), true);
    if (first == ink.end())
        return {};
    const int from = static_cast<int>(first - ink.begin());
    const int to = static_cast<int>(ink.rend() - last) - 1;
    int gapStart = from;
    int gapEnd = from;
    for (int x = from; x <= to;) {
        if (ink[static_cast<std::size_t>(x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (!ink[static_cast<std::size_t>(end)])
            ++end;
        if (end - x > gapEnd - gapStart) {
            gapStart = x;
            gapEnd = end;
        }
        x = end;
    }
    return {{qreal(from), qreal(gapStart - 1)}, {qreal(gapEnd), qreal(to)}};
}

// The ink columns of a tree item's check box, in the row: those that change with its state.
Span CheckBoxInk(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QRect row = tree->visualItemRect(item);
    const QImage with = tree->viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
    const Qt::CheckState state = item->checkState(0);
    const QSignalBlocker blocker(tree);
    item->setCheckState(0, state == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    const QImage flipped = tree->viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
    item->setCheckState(0, state);
    const std::vector<bool> ink = DifferingColumns(with, flipped);
    const auto first = std::find(ink.begin(), ink.end(), true);
    const auto last = std::find(ink.rbegin(), ink.rend(), true);
    if (first == ink.end())
        return {-1, -1};
    return {qreal(first - ink.begin()), qreal(ink.rend() - last) - 1};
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
    EXPECT_EQ(Page()->findChild<CMyTreeCtrl*>()->layoutDirection(), Qt::LeftToRight);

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
    // The periodic search's box stands right of its caption, as every other right-to-left check
    // box does (here one of the columns page).
    settings->SwitchPage(CDlgSetting::Page::DevInfo);
    auto* column = Child<QCheckBox>(settings, "columnCheck3");
    const QRect columnCaption = CaptionInk(column);
    ASSERT_FALSE(columnCaption.isEmpty());
    EXPECT_LT(columnCaption.right(), IndicatorOf(column).left());
    settings->SwitchPage(CDlgSetting::Page::SearchParam);
    auto* autoSearch = Child<QCheckBox>(settings, "autoSearchCheck");
    EXPECT_EQ(autoSearch->text(), CLanguage::Text("tx.Auto_search"));
    const QRect autoSearchCaption = CaptionInk(autoSearch);
    ASSERT_FALSE(autoSearchCaption.isEmpty());
    const QRect autoSearchBox = IndicatorOf(autoSearch);
    EXPECT_LT(autoSearchCaption.right(), autoSearchBox.left());
    // Beside it, not across the page.
    EXPECT_LE(autoSearchBox.left() - autoSearchCaption.right(), 12);
    settings->OnBnClickedCancel();
}

TEST_F(RightToLeftTest, EachCountOfTheRangeStandsBesideItsOwnLabel)
{
    OpenBatch();
    m_window->MainMenu()->OnBnClickedDevInfo();
    SetLanguage(kArabic);
    CDlgDevInfo* panel = Panel();
    const std::pair<const char*, const char*> pairs[] = {{"successLabel", "successValueLabel"},
                                                         {"failureLabel", "failureValueLabel"},
                                                         {"totalLabel", "totalValueLabel"}};
    for (const auto& [labelName, valueName] : pairs) {
        auto* label = Child<QLabel>(panel, labelName);
        auto* value = Child<QLabel>(panel, valueName);
        ASSERT_TRUE(BidiText::HasRightToLeftLetters(label->text())) << labelName;
        ASSERT_EQ(value->text(), QStringLiteral("0")) << valueName;
        // Both texts in the panel's coordinates: the label's runs from its right, against the
        // value; the value's starts there, no further off than the two controls stand apart.
        const QRect labelInk = InkBox(Picture(label)).translated(label->pos());
        const QRect valueInk = InkBox(Picture(value)).translated(value->pos());
        const int controlsApart = value->x() - (label->x() + label->width());
        EXPECT_GE(labelInk.right(), label->x() + label->width() - 3) << labelName;
        EXPECT_GT(valueInk.left(), labelInk.right()) << valueName;
        EXPECT_LE(valueInk.left() - labelInk.right(), controlsApart + 6) << valueName;
        EXPECT_LE(std::abs(valueInk.center().y() - labelInk.center().y()), 6) << valueName;
    }
    Shot(m_window.get(), "device-list-counts");
}

TEST_F(RightToLeftTest, BatchTreeRowsReadTheSameWayWithAStatusOrAPercentage)
{
    OpenBatch();
    SetLanguage(kArabic);
    m_window->MainMenu()->OnBnClickedOperate();
    // The poll runs often; the recorder's upgrade stalls at 65 % and stays there until the stall
    // check, fired by hand at the end, fails it.
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    Page()->Timers().killTimer(CDlgOperate::kStallTimerId);
    QTemporaryDir folder;
    const std::string firmware = folder.filePath(QStringLiteral("fw.upf")).toStdString();
    WriteFile(firmware, std::string(8192, '\x33'));
    Check({kMac1, kMacRecorder});
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
    CDlgTip::setNextAnswer(1);
    Page()->UpgradePanel()->OnBnClickedUpgrade();
    const QString succeeded = CLanguage::Text("tx.success");
    ASSERT_TRUE(BidiText::HasRightToLeftLetters(succeeded));
    ASSERT_TRUE(WaitUntil([&] {
        return ItemText(kMacRecorder).contains(QStringLiteral("65%")) && ItemText(kMac1).endsWith(succeeded);
    }));
    Shot(m_window.get(), "batch-upgrade");

    // In either row the address reads first, at the right, its suffix left of it; the tree keeps
    // its left-to-right layout, so the row's text starts right of its check box.
    auto* tree = Page()->findChild<CMyTreeCtrl*>();
    ASSERT_NE(tree, nullptr);
    const QFontMetricsF metrics(tree->font());
    const struct
    {
        const char* mac;
        const char* ip;
        QString suffix;
    } rows[] = {{kMac1, "127.1.0.21", succeeded}, {kMacRecorder, "127.1.0.24", QStringLiteral("65%")}};
    for (const auto& row : rows) {
        const DrawnParts parts = DrawnItemParts(tree, ItemOf(row.mac));
        const qreal address = metrics.horizontalAdvance(QString::fromLatin1(row.ip));
        const qreal suffix = metrics.horizontalAdvance(row.suffix);
        EXPECT_NEAR(parts.right.right - parts.right.left + 1, address, 4) << row.ip;
        EXPECT_NEAR(parts.left.right - parts.left.left + 1, suffix, 4) << row.ip;
        const Span box = CheckBoxInk(tree, ItemOf(row.mac));
        ASSERT_GE(box.left, 0) << row.ip;
        EXPECT_LT(box.right, parts.left.left) << row.ip;
    }

    CDlgTip::setNextAnswer(1); // end box
    Page()->Timers().fire(CDlgOperate::kStallTimerId);
    Page()->Timers().fire(CDlgOperate::kStallTimerId);
    EXPECT_FALSE(Page()->IsBusy());
}

} // namespace
