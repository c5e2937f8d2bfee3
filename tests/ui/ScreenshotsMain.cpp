// Saves pictures of the message box and the skin buttons for a person to look at:
//   kestrel_ui_screenshots [output folder, default /tmp/kestrel-shots]
// Uses the shipped language files when they are there, else the test fixtures.
#include "BitmapResources.h"
#include "CDlgPopupBase.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "Language.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextStream>
#include <QToolTip>

namespace {

// Returns the shipped language file when it exists under the source tree, otherwise the named
// fixture from the test data folder.
QString LanguageFile(const QString& shipped, const QString& fixture)
{
    const QString path = QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/") + shipped;
    return QFileInfo::exists(path) ? path : QStringLiteral(KESTREL_TEST_DATA_DIR "/ui/") + fixture;
}

// Grabs what the widget paints now and prints the path, so the person running the tool sees each
// file as it is written.
void Save(QWidget* widget, const QString& path)
{
    widget->grab().save(path);
    QTextStream(stdout) << path << '\n';
}

void MessageBoxes(const QString& folder, const QString& language)
{
    struct Style
    {
        int value;
        const char* name;
        const char* key;
    };
    // Each style value is paired with a file-name part and a language key whose translation
    // becomes the message text.
    const Style styles[] = {
        {0x10, "error", "info.Login_fail"},
        {0x20, "question", "msg.Exit"},
        {0x30, "warning", "info.operate_fail"},
        {0x40, "information", "info.operate_completed"},
    };
    CLanguage* translator = CLanguage::GetInstance();
    for (const Style& style : styles) {
        // One and two buttons for each of the four styles give eight pictures per language, named
        // like tip-eng-question-two.png.
        for (bool twoButtons : {false, true}) {
            CDlgTip tip;
            tip.SetMessage(translator->GetText(QString::fromLatin1(style.key)),
                           translator->GetText(QStringLiteral("msg.Msg")), twoButtons, true, style.value);
            tip.show();
            Save(&tip, QStringLiteral("%1/tip-%2-%3-%4.png")
                           .arg(folder, language, QString::fromLatin1(style.name),
                                twoButtons ? QStringLiteral("two") : QStringLiteral("one")));
        }
    }
    // The same long text as in the wrapping test, shown as a warning so its wrapping can be looked
    // at.
    CDlgTip longTip;
    longTip.SetMessage(
        QStringLiteral("The operation could not be completed on several devices because they did "
                       "not answer in time; check the network and try again."),
        translator->GetText(QStringLiteral("msg.Msg")), false, true, 0x30);
    longTip.show();
    Save(&longTip, QStringLiteral("%1/tip-%2-long-text.png").arg(folder, language));
}

// Lays out skin buttons on a light grey panel: one row per face with three sizes each, then a
// button whose caption is too long, whose tooltip is captured into a second picture.
void SkinButtons(const QString& folder)
{
    QWidget panel;
    panel.resize(560, 230);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, QColor(243, 244, 247));
    panel.setPalette(palette);
    panel.setAutoFillBackground(true);

    struct Row
    {
        const char* label;
        int faceMode;
        bool enabled;
    };
    // faceMode 0 follows the mouse, 1 forces the pressed face and 2 the hover face; the disabled
    // row uses mode 0 with the button disabled.
    const Row rows[] = {{"normal", 0, true}, {"down", 1, true}, {"over", 2, true}, {"disabled", 0, false}};
    int y = 10;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), &panel);
        label->setGeometry(10, y, 70, 32);
        const QSize sizes[] = {{88, 32}, {120, 32}, {160, 40}};
        int x = 80;
        for (const QSize& size : sizes) {
            auto* button = new CxSkinButton(&panel);
            button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                            BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
            button->setGeometry(x, y, size.width(), size.height());
            button->SetCaption(QStringLiteral("Search"));
            button->setFaceMode(row.faceMode);
            // Pressed faces get white text, as the caption test also sets it.
            if (row.faceMode == 1)
                button->SetTextColor(Qt::white);
            button->setEnabled(row.enabled);
            // 12 pixels between buttons: the second starts at 80 + 88 + 12 = 180, the third at 180
            // + 120 + 12 = 312.
            x += size.width() + 12;
        }
        // Rows are 44 pixels apart, so the clipped button's row starts at 10 + 4 x 44 = 186.
        y += 44;
    }
    auto* clippedLabel = new QLabel(QStringLiteral("clipped"), &panel);
    clippedLabel->setGeometry(10, y, 70, 32);
    auto* clipped = new CxSkinButton(&panel);
    clipped->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                     BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    clipped->setGeometry(80, y, 88, 32);
    clipped->SetCaption(QStringLiteral("Modify network parameters"));
    panel.show();
    Save(&panel, folder + QStringLiteral("/skin-buttons.png"));

    // The clipped caption's tooltip, as it appears when the mouse rests on the button.
    QTest::mouseMove(&panel, QPoint(400, 220));
    // Moving over the panel first makes this second move an entry onto the button, which starts
    // the tooltip delay.
    QTest::mouseMove(clipped, QPoint(40, 16));
    // Waits for the tooltip itself, not for its delay; the line printed below says when it never came.
    (void)QTest::qWaitFor([] { return QToolTip::isVisible(); }, CxSkinButton::kToolTipDelayMs + 10000);
    QWidget* tip = nullptr;
    // The tooltip is a top-level widget of class QTipLabel; the last visible one found is kept,
    // and null means none appeared.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->inherits("QTipLabel"))
            tip = widget;
    // The tooltip hangs below the button, partly outside the panel: extend the picture.
    QImage composite(panel.width(), panel.height() + 40, QImage::Format_RGB32);
    // The extra rows take the panel's own grey, so the strip blends in wherever the tooltip does
    // not cover it.
    composite.fill(QColor(243, 244, 247));
    {
        QPainter painter(&composite);
        painter.drawPixmap(0, 0, panel.grab());
        // The tooltip's global position is mapped into panel coordinates, so it lands where it
        // appeared on screen.
        if (tip)
            painter.drawPixmap(panel.mapFromGlobal(tip->pos()), tip->grab());
    }
    composite.save(folder + QStringLiteral("/skin-button-tooltip.png"));
    QTextStream(stdout) << folder << "/skin-button-tooltip.png" << (tip ? "" : " (no tooltip shown)") << '\n';
    // Hidden so the tooltip does not show up in the pop-up picture that follows.
    QToolTip::hideText();

    CDlgPopupBase popup;
    popup.resize(360, 220);
    popup.SetTitle(CLanguage::GetInstance()->GetText(QStringLiteral("tx.NetworkModify")));
    popup.show();
    Save(&popup, folder + QStringLiteral("/popup-base.png"));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The first argument, if given, is the output folder; mkpath also creates any missing parent
    // folders.
    const QString folder = args.size() > 1 ? args.at(1) : QStringLiteral("/tmp/kestrel-shots");
    QDir().mkpath(folder);

    CLanguage::GetInstance()->Load(
        LanguageFile(QStringLiteral("eng.lang"), QStringLiteral("tip-fixture.lang")), true);
    MessageBoxes(folder, QStringLiteral("eng"));
    SkinButtons(folder);
    // Reloading switches the language singleton to the Chinese strings, so the message boxes are
    // saved again under chs; the skin buttons are saved once only, since their captions are fixed.
    CLanguage::GetInstance()->Load(LanguageFile(QStringLiteral("chs.lang"), QStringLiteral("tip-chs.lang")),
                                   true);
    MessageBoxes(folder, QStringLiteral("chs"));
    return 0;
}
