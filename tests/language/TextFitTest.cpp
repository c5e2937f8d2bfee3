// Every text of every window fits its control, in every language of the table. The main window
// searches a simulated fleet; for each language row it switches the language as the settings page
// does, opens each page, the settings window, the help window, the pop-up dialogs and a message
// box with every message, and measures every visible text in its control's own font.
//
// KESTREL_FIT_REPORT=<file>: appends one TSV line per text that does not fit
// (language file, window, key, text, pixels needed, pixels of room).
// KESTREL_FIT_LANGUAGES=Fr.lang,Ar.lang: only these rows. KESTREL_SHOT_DIR=<folder>: a picture of
// every window checked (message boxes only when they cut their text).
#include "CDlgCapacityCalculator.h"
#include "CDlgCapacityChannelInfo.h"
#include "CDlgChannelSetting.h"
#include "CDlgDevsOperation.h"
#include "CDlgMainMenu.h"
#include "CDlgOperate.h"
#include "CDlgPTZControl.h"
#include "CDlgSetting.h"
#include "CDlgTip.h"
#include "CModifyConfigDlg.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "FittingFont.h"
#include "Language.h"
#include "LineBreaks.h"
#include "ProfileFile.h"
#include "ProgramFont.h"
#include "TextFitChecker.h"
#include "UserMessages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidgetItem>
#include <cstdio>
#include <functional>
#include <set>
#include <tuple>

namespace {

// A camera that takes the model change and the password form of the network change, a camera
// left logged out, and a recorder with channels.
const char* const kFitFleet = R"(
[device]
class = camera
mac = 02:4B:54:00:00:01
ip = 127.1.0.9
tcp_port = 9601
type = IPC
model = IPC-A
flags = 0x09
user = admin zeduv

[device]
class = camera
mac = 02:4B:54:00:00:02
ip = 127.1.0.10
tcp_port = 9602
type = IPC
model = IPC-B
user = admin zeduv

[device]
class = recorder
mac = 02:4B:54:00:00:03
ip = 127.1.0.11
tcp_port = 9603
type = NVR
model = NVR-8
channels = 4
user = admin zeduv
)";

// Every status a batch job writes behind a device's address in the batch tree.
constexpr const char* kBatchStatusKeys[] = {"tx.success", "tx.fail", "info.Login_fail",
                                            "info.Connection_limit"};
// The widest address a device item can show.
constexpr const char* kWidestAddress = "255.255.255.255";

constexpr const char* kLoggedInCamera = "02:4B:54:00:00:01";
constexpr const char* kLoggedOutCamera = "02:4B:54:00:00:02";
constexpr const char* kRecorder = "02:4B:54:00:00:03";

QString LanguageFile(int row)
{
    return QString::fromUtf16(LanguageTable()[static_cast<std::size_t>(row)].file);
}

// The rows KESTREL_FIT_LANGUAGES names by file, or all of them.
std::vector<int> LanguageRows()
{
    const QStringList wanted =
        qEnvironmentVariable("KESTREL_FIT_LANGUAGES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::vector<int> rows;
    for (int row = 0; row < kLanguageCount; ++row) {
        if (wanted.isEmpty() || wanted.contains(LanguageFile(row), Qt::CaseInsensitive))
            rows.push_back(row);
    }
    return rows;
}

QString TsvField(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

// Runs a call that opens a modal dialog; when the dialog with objectName is up, inspect sees it
// and the dialog is closed as its window's close box would. Any other modal window that comes
// up instead is a failure and is closed too.
// Set while WhileModal looks after the modal windows.
bool g_modalExpected = false;

bool WhileModal(const QString& objectName, const std::function<void()>& open,
                const std::function<void(QWidget&)>& inspect)
{
    const QScopedValueRollback<bool> expected(g_modalExpected, true);
    bool seen = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (modal->objectName() != objectName) {
            ADD_FAILURE() << "expected " << objectName.toStdString() << ", up came "
                          << modal->objectName().toStdString();
            modal->close();
            return;
        }
        if (seen)
            return;
        seen = true;
        inspect(*modal);
        modal->close();
    });
    timer.start();
    open();
    timer.stop();
    return seen;
}

// Closes, as a failure, any modal window that comes up where the test opened none (a message
// box in place of a page, say), so that the test ends instead of waiting for a click.
class UnexpectedModalCloser final
{
public:
    UnexpectedModalCloser()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (g_modalExpected || modal == nullptr || !modal->isVisible())
                return;
            ADD_FAILURE() << "a modal window came up unasked: " << modal->metaObject()->className() << " "
                          << modal->objectName().toStdString() << " \"" << modal->windowTitle().toStdString()
                          << "\"";
            modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class TextFitTest : public DeviceListFixture
{
protected:
    struct Failure
    {
        QString window;
        QString control;
        QString key;
        TextFit fit;
    };

    void SetUp() override
    {
        DeviceListFixture::SetUp();
        m_reportPath = qEnvironmentVariable("KESTREL_FIT_REPORT");
        m_shotFolder = qEnvironmentVariable("KESTREL_SHOT_DIR");
        for (const std::string& line :
             platform::ReadProfileSection(m_folder.Path() + "Config File/Lang/eng.lang", "String")) {
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos && equals > 0)
                m_keys << QString::fromStdString(line.substr(0, equals));
        }
        ASSERT_GT(m_keys.size(), 100);
    }

    // Every key whose text in the loaded language is text.
    void IndexKeys()
    {
        m_keysOfText.clear();
        for (const QString& key : m_keys)
            m_keysOfText[CLanguage::GetInstance()->GetText(key)] << key;
    }

    // Word joiners that keep a caption's unit whole are no part of its translation.
    QString KeyOf(const QString& text) const
    {
        return m_keysOfText.value(QString(text).remove(QChar(LineBreaks::kWordJoiner))).join(QLatin1Char('|'));
    }

    // As the settings page applies a language: one message to the main window, which loads the
    // file and has every page re-text itself.
    void SwitchLanguage(int row)
    {
        platform::SendMessage(m_window.get(), WM_USER_LANGUAGE, static_cast<platform::WPARAM>(row), 0);
        DeliverRelays();
        IndexKeys();
    }

    // Relayed messages are posted on in turn (window, settings, its pages, the calculator's
    // dialog); a few passes deliver the whole chain.
    static void DeliverRelays()
    {
        for (int pass = 0; pass < 8; ++pass)
            QCoreApplication::sendPostedEvents();
    }

    // key: the language key of the texts that fail, where the window shows one text put together
    // from it (the batch tree's status behind an address); else each text's own key.
    void Check(QWidget& window, const QString& windowName, bool pictureEvenWhenFitting = true,
               const QString& key = QString())
    {
        DeliverRelays();
        bool clipped = false;
        for (const TextFit& fit : m_checker.Measure(&window)) {
            if (fit.fontPixels < kProgramFontPixels && fit.fontPixels >= FittingFont::kFloorPixels)
                m_shrunk.insert({m_language, fit.control, fit.text, fit.fontPixels,
                                 fit.verdict == TextFit::Verdict::Fits});
            if (fit.verdict == TextFit::Verdict::Fits)
                continue;
            // The menu and the batch page show again in every window of the main window.
            if (!m_seen.insert({fit.widget, fit.control, fit.text}).second)
                continue;
            if (fit.verdict == TextFit::Verdict::ElidedWithToolTip) {
                m_elided.push_back({windowName, fit.control, key.isEmpty() ? KeyOf(fit.text) : key, fit});
                continue;
            }
            clipped = true;
            m_failures.push_back({windowName, fit.control, key.isEmpty() ? KeyOf(fit.text) : key, fit});
        }
        if (!m_shotFolder.isEmpty() && (clipped || pictureEvenWhenFitting)) {
            QDir().mkpath(m_shotFolder);
            QString name = m_language + QLatin1Char('-') + windowName;
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("-"));
            window.grab().save(m_shotFolder + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }

    void CheckMainWindowPages()
    {
        CDlgMainMenu* menu = m_window->MainMenu();
        QTest::mouseClick(menu->DevInfoButton(), Qt::LeftButton);
        Check(*m_window, QStringLiteral("main window: device list"));

        QTest::mouseClick(menu->OperateButton(), Qt::LeftButton);
        CDlgOperate* batch = m_window->Operate();
        for (int panel : {CDlgOperate::kPanelUpgrade, CDlgOperate::kPanelConfiguration,
                          CDlgOperate::kPanelPassword, CDlgOperate::kPanelPorts, CDlgOperate::kPanelReboot}) {
            QTest::mouseClick(batch->TabButton(panel), Qt::LeftButton);
            Check(*m_window,
                  QStringLiteral("main window: batch page, ") + batch->CurrentPanel()->objectName());
        }

        CheckBatchTreeStatuses();

        QTest::mouseClick(menu->CapacityButton(), Qt::LeftButton);
        CDlgCapacityCalculator* calculator = m_window->Calculator();
        Check(*m_window, QStringLiteral("main window: capacity calculator"));
        QTest::mouseClick(calculator->findChild<CxSkinButton*>(QStringLiteral("addButton")), Qt::LeftButton);
        CDlgCapacityChannelInfo* channel = calculator->ChannelDialog();
        ASSERT_TRUE(channel->isVisible());
        Check(*channel, QStringLiteral("capacity channel dialog, add"));
        channel->reject();
        QTreeWidgetItem* row = calculator->ChannelList()->topLevelItem(0);
        row->setCheckState(CDlgCapacityCalculator::ColumnCheck, Qt::Checked);
        QTest::mouseClick(calculator->findChild<CxSkinButton*>(QStringLiteral("modifyButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(channel->isVisible());
        ASSERT_EQ(channel->GetMode(), CDlgCapacityChannelInfo::Mode::Modify);
        Check(*channel, QStringLiteral("capacity channel dialog, modify"));
        channel->reject();
        row->setCheckState(CDlgCapacityCalculator::ColumnCheck, Qt::Unchecked);
        QTest::mouseClick(menu->DevInfoButton(), Qt::LeftButton);
    }

    // Each status behind the widest address, as a job writes it, at the tree's width.
    void CheckBatchTreeStatuses()
    {
        CDlgOperate* batch = m_window->Operate();
        ASSERT_GT(batch->RootItem()->childCount(), 0);
        QTreeWidgetItem* item = batch->RootItem()->child(0);
        DeviceRecord* record = CDlgOperate::RecordOfItem(item);
        ASSERT_NE(record, nullptr);
        const std::string address = record->ip;
        record->ip = kWidestAddress;
        for (const char* key : kBatchStatusKeys) {
            record->statusTextChanged = 1;
            batch->SetItemStatus(item, key);
            Check(*m_window, QStringLiteral("main window: batch tree, ") + QLatin1String(key), true,
                  QLatin1String(key));
        }
        record->ip = address;
        batch->ResetItemTexts();
    }

    void CheckSettingsWindow()
    {
        QTest::mouseClick(m_window->MainMenu()->SettingButton(), Qt::LeftButton);
        CDlgSetting* setting = m_window->Setting();
        ASSERT_TRUE(setting->isVisible());
        for (const auto& [page, name] : {std::pair{CDlgSetting::Page::Language, "language"},
                                         std::pair{CDlgSetting::Page::SearchParam, "search"},
                                         std::pair{CDlgSetting::Page::DevInfo, "list columns"},
                                         std::pair{CDlgSetting::Page::About, "about"}}) {
            setting->SwitchPage(page);
            Check(*setting, QStringLiteral("settings window: ") + QLatin1String(name));
        }
        setting->SwitchPage(CDlgSetting::Page::Language);
        setting->OnBnClickedCancel();
    }

    void CheckModal(const char* objectName, const QString& windowName, const std::function<void()>& open)
    {
        const bool seen = WhileModal(QString::fromLatin1(objectName), open,
                                     [&](QWidget& dialog) { Check(dialog, windowName); });
        EXPECT_TRUE(seen) << windowName.toStdString() << " did not open";
    }

    void CheckPopups()
    {
        CDlgDevInfo* panel = Panel();
        CheckModal("CDlgHelp", QStringLiteral("help window"), [this] { m_window->OnBnClickedHelp(); });
        CheckModal("CDlgLoginLocal", QStringLiteral("login prompt"), [&] {
            DeviceRecord* record = nullptr;
            int error = 0;
            panel->LoginDeviceAsk(RowOfMac(kLoggedOutCamera), &record, error);
        });
        // The prompt a batch job or the channel set-up opens, with its own title line.
        CheckModal("CDlgLoginLocal", QStringLiteral("login prompt, log in first"), [&] {
            bool askFirst = true;
            DeviceRecord* record = panel->RecordAt(RowOfMac(kLoggedOutCamera));
            int error = 0;
            std::string user;
            std::string password;
            EXPECT_EQ(panel->EnsureDeviceLogin(askFirst, &record, error, user, password), -2);
        });
        CheckModal("CDlgModifyNetworkNew", QStringLiteral("network change"),
                   [&] { panel->ModifyDeviceNetwork(RowOfMac(kLoggedInCamera)); });
        CheckModal("CDlgModifyModel", QStringLiteral("model change"),
                   [&] { panel->ModifyDeviceModel(RowOfMac(kLoggedInCamera)); });
        CheckModal("CDlgPreview", QStringLiteral("live preview, main stream"),
                   [&] { panel->PreviewDevice(RowOfMac(kLoggedInCamera), CDlgDevInfo::kMainStream); });
        CheckModal("CDlgPreview", QStringLiteral("live preview, sub stream"),
                   [&] { panel->PreviewDevice(RowOfMac(kLoggedInCamera), CDlgDevInfo::kSubStream); });
        CheckModal("CDlgPTZControl", QStringLiteral("PTZ control"), [&] {
            CDlgPTZControl ptz(panel, 0);
            ptz.exec();
        });
        CheckModal("DlgPointSearch", QStringLiteral("point search"),
                   [&] { panel->OnBnClickedPointSearch(); });

        QTreeWidgetItem* camera = List()->topLevelItem(RowOfMac(kLoggedInCamera));
        camera->setCheckState(0, Qt::Checked);
        CheckModal("CDlgCodecSetting", QStringLiteral("encoding settings"),
                   [&] { panel->OnBnClickedCodecSetting(); });
        CheckModal("DlgmModifyConfig", QStringLiteral("batch channel name and resolution"),
                   [&] { panel->OnBnClickedModifyConfig(); });
        camera->setCheckState(0, Qt::Unchecked);
        // With the channel's state and the recorder's bandwidth shown, as a second later.
        const bool channelsSeen = WhileModal(
            QStringLiteral("CDlgDevsOperation"), [&] { panel->OpenDevsOperation(RowOfMac(kRecorder)); },
            [&](QWidget& dialog) {
                auto* window = dynamic_cast<CDlgDevsOperation*>(&dialog);
                ASSERT_NE(window, nullptr);
                CDlgChannelSetting* page = window->ChannelPage();
                page->Timers().fire(CDlgChannelSetting::kStateTimerId);
                page->Timers().fire(CDlgChannelSetting::kBandwidthTimerId);
                Check(dialog, QStringLiteral("recorder channel settings"));
            });
        EXPECT_TRUE(channelsSeen);

        CModifyConfigDlg* quickSet = m_window->ModifyConfig();
        const bool seen = WhileModal(
            QStringLiteral("CModifyConfigDlg"), [&] { quickSet->exec(); },
            [&](QWidget& dialog) {
                quickSet->SetMode(0);
                Check(dialog, QStringLiteral("quick set-up, general"));
                quickSet->SetMode(1);
                Check(dialog, QStringLiteral("quick set-up, network"));
                quickSet->SetMode(0);
            });
        EXPECT_TRUE(seen);
    }

    // The message box as CDlgTip::ShowMessage shows it, with both buttons, for every message text.
    void CheckMessageBoxes()
    {
        for (const QString& key : m_keys) {
            if (!key.startsWith(QLatin1String("msg.")) && !key.startsWith(QLatin1String("info.")))
                continue;
            CDlgTip box(m_window.get());
            box.SetMessage(CLanguage::Text(key.toLatin1().constData()), CLanguage::Text("msg.Msg"), true,
                           true, CDlgTip::kStyleQuestion);
            box.show();
            Check(box, QStringLiteral("message box ") + key, false);
            box.hide();
        }
    }

    TextFitChecker m_checker;
    QStringList m_keys;
    QMap<QString, QStringList> m_keysOfText;
    QString m_language;
    QString m_reportPath;
    QString m_shotFolder;
    std::set<std::tuple<const QWidget*, QString, QString>> m_seen;
    std::vector<Failure> m_failures;
    std::vector<Failure> m_elided;
    // Texts the program drew in a smaller font: language, control, text, pixels, whether it fits.
    std::set<std::tuple<QString, QString, QString, int, bool>> m_shrunk;
};

TEST_F(TextFitTest, EveryTextFitsItsControlInEveryLanguage)
{
    // The widths below are the program's only in the program's font.
    ASSERT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"));
    Open(kFitFleet);
    ASSERT_GE(RowOfMac(kLoggedInCamera), 0);
    ASSERT_GE(RowOfMac(kRecorder), 0);
    // Logged in, so the pop-ups open without a prompt and the list shows both login states.
    for (const char* mac : {kLoggedInCamera, kRecorder}) {
        DeviceRecord* record = nullptr;
        int error = 0;
        ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(mac), &record, error), 1) << mac;
    }
    // A row in the calculator's list, whose quality column is translated.
    CDlgCapacityChannelInfo* channel = m_window->Calculator()->ChannelDialog();
    channel->show();
    QTest::mouseClick(channel->findChild<CxSkinButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    ASSERT_EQ(m_window->Calculator()->ChannelList()->topLevelItemCount(), 1);
    // Menu entries and tabs must show whole: an ellipsis does not tell one page from another.
    CDlgMainMenu* menu = m_window->MainMenu();
    for (QWidget* entry : std::initializer_list<QWidget*>{menu->DevInfoButton(), menu->OperateButton(),
                                                          menu->CapacityButton(), menu->SettingButton()})
        m_checker.RequireWholeCaption(entry);
    for (int panel : {CDlgOperate::kPanelUpgrade, CDlgOperate::kPanelConfiguration,
                      CDlgOperate::kPanelPassword, CDlgOperate::kPanelPorts, CDlgOperate::kPanelReboot})
        m_checker.RequireWholeCaption(m_window->Operate()->TabButton(panel));

    QFile report(m_reportPath);
    QTextStream reportLines(&report);
    if (!m_reportPath.isEmpty()) {
        ASSERT_TRUE(report.open(QIODevice::Append | QIODevice::Text)) << m_reportPath.toStdString();
    }

    const UnexpectedModalCloser closer;
    QElapsedTimer clock;
    clock.start();
    const std::vector<int> rows = LanguageRows();
    ASSERT_FALSE(rows.empty());
    for (const int row : rows) {
        m_language = LanguageFile(row);
        m_seen.clear();
        m_failures.clear();
        m_elided.clear();
        SwitchLanguage(row);
        CheckMainWindowPages();
        CheckSettingsWindow();
        CheckPopups();
        CheckMessageBoxes();

        std::string lines;
        for (const Failure& failure : m_failures) {
            const TextFit& fit = failure.fit;
            // A text wrapped in the wrong place shows the line break where it fell.
            const QString shown = fit.verdict == TextFit::Verdict::BrokenInsideWord
                                      ? QString(fit.text).insert(fit.breakAt, QLatin1Char('\n'))
                                      : fit.text;
            std::string measure;
            if (fit.verdict == TextFit::Verdict::RunsIntoNeighbour)
                measure = "\" runs into its neighbour: a gap of " + std::to_string(fit.room) + " px, at least " +
                          std::to_string(fit.needed) + " needed";
            else if (fit.verdict == TextFit::Verdict::BrokenInsideWord)
                measure = "\" wraps inside a word, a unit or a bracketed group";
            else
                measure = "\" needs " + std::to_string(fit.needed) + " px " + (fit.vertical ? "high" : "wide") +
                          ", room " + std::to_string(fit.room);
            lines += m_language.toStdString() + " | " + failure.window.toStdString() + " | " +
                     failure.control.toStdString() +
                     (failure.key.isEmpty() ? "" : " [" + failure.key.toStdString() + "]") + " | \"" +
                     shown.toStdString() + measure + "\n";
            if (!m_reportPath.isEmpty())
                reportLines << m_language << '\t' << TsvField(failure.window) << '\t' << failure.key << '\t'
                            << TsvField(shown) << '\t' << fit.needed << '\t' << fit.room << '\n';
        }
        EXPECT_TRUE(m_failures.empty())
            << m_failures.size() << " texts do not fit in " << m_language.toStdString() << ":\n"
            << lines;
        for (const Failure& elided : m_elided)
            std::printf("[elided, whole in the tooltip] %s | %s | %s [%s] | \"%s\" %d px in %d\n",
                        qPrintable(m_language), qPrintable(elided.window), qPrintable(elided.control),
                        qPrintable(elided.key), qPrintable(elided.fit.text), elided.fit.needed,
                        elided.fit.room);
    }
    for (const auto& [language, control, text, pixels, fits] : m_shrunk)
        std::printf("[smaller font] %s | %s | \"%s\" at %d px%s\n", qPrintable(language), qPrintable(control),
                    qPrintable(text), pixels, fits ? "" : ", still too wide");
    std::printf("%zu languages measured in %lld ms\n", rows.size(), static_cast<long long>(clock.elapsed()));
    SwitchLanguage(0);
}

TEST_F(TextFitTest, ALanguageChangedAtRunTimeFitsTheSmallerFontsAnew)
{
    Open(kFitFleet);
    CxSkinButton* rebootTab = m_window->Operate()->TabButton(CDlgOperate::kPanelReboot);
    auto* maskLabel = Panel()->findChild<QLabel*>(QStringLiteral("maskLabel"));
    ASSERT_NE(maskLabel, nullptr);
    EXPECT_EQ(rebootTab->font().pixelSize(), kProgramFontPixels);
    EXPECT_EQ(maskLabel->font().pixelSize(), kProgramFontPixels);

    // A language whose reboot tab and netmask caption are a little too wide for their controls
    // (written into the program folder's copy, so that the test does not hang on a translation).
    const int row = 14;
    QFile language(QString::fromStdString(m_folder.Path()) + QStringLiteral("Config File/Lang/") +
                   LanguageFile(row));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    language.write("[String]\ntx.Reboot=Reboot all devices\ntx.Mask=Subnet netmask\n");
    language.close();
    SwitchLanguage(row);
    ASSERT_EQ(rebootTab->Caption(), QStringLiteral("Reboot all devices"));
    EXPECT_LT(rebootTab->font().pixelSize(), kProgramFontPixels);
    EXPECT_LE(rebootTab->fontMetrics().horizontalAdvance(rebootTab->Caption()), rebootTab->CaptionRoom());
    ASSERT_EQ(maskLabel->text(), QStringLiteral("Subnet netmask"));
    EXPECT_LT(maskLabel->font().pixelSize(), kProgramFontPixels);
    EXPECT_LE(maskLabel->fontMetrics().horizontalAdvance(maskLabel->text()), maskLabel->width());

    SwitchLanguage(0);
    EXPECT_EQ(rebootTab->font().pixelSize(), kProgramFontPixels) << rebootTab->Caption().toStdString();
    EXPECT_EQ(maskLabel->font().pixelSize(), kProgramFontPixels) << maskLabel->text().toStdString();
}

} // namespace
