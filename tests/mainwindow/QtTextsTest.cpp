/*
 * Checks that the file dialog behind the upgrade panel's Browse button shows its labels and
 * buttons in the language chosen in the program. SetUp opens the main window through
 * OpenMainWindowTest and clicks the main menu's Operate button. Each case then calls SetLanguage
 * and UpgradeDialogTexts. UpgradeDialogTexts arms a 10 ms timer before clicking Browse, because
 * the click is expected to return only once the modal dialog has closed. The timer reads the
 * dialog, rejects it, and leaves the texts for the test to compare.
 */
#include "CDlgMainMenu.h"
#include "CDlgOperate.h"
#include "CDlgUpgrade.h"
#include "CxSkinButton.h"
#include "OpenMainWindowTest.h"
#include "QtCatalogue.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Failures show the texts as the user reads them.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Qt's own texts (here those of the upgrade panel's file dialog) follow the language chosen in
// the program: Qt's catalogue of it where Qt has one, Qt's English where it has none.
namespace {

// These are indices in the program's language list, as SetLanguage sends them. kEnglish comes from
// OpenMainWindowTest.
constexpr int kGerman = 8;
constexpr int kRomanian = 12; // Qt has no catalogue of it
constexpr int kPersian = 17;
constexpr int kSlovene = 22; // Qt has a catalogue of Slovak, none of Slovene

// What the user reads in a file dialog, without the mnemonic marks.
struct DialogTexts
{
    // Stays false when no QFileDialog became the active modal widget within 10 s.
    bool seen = false;
    // True only when the dialog has a child label named lookInLabel. The other label fields are
    // read from such children.
    bool qtsOwnDialog = false;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString lookIn;
    QString fileName;
    QString fileType;
    QStringList buttons;
};

// Removes every '&', so "File &name:" becomes "File name:".
QString Plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

class QtTextsTest : public OpenMainWindowTest<>
{
protected:
    void SetUp() override
    {
        OpenMainWindowTest::SetUp();
        QTest::mouseClick(m_window->MainMenu()->OperateButton(), Qt::LeftButton);
    }

    // Opens the upgrade panel's file dialog through its Browse button, reads it and cancels it.
    // With KESTREL_SHOT_DIR set, its picture is saved there as file-dialog-<shotName>.png.
    DialogTexts UpgradeDialogTexts(const char* shotName)
    {
        DialogTexts texts;
        QTimer reader;
        reader.setInterval(10);
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&reader, &QTimer::timeout, [&] {
            // Before the dialog opens, the active modal widget is null or another widget.
            // qobject_cast gives null in both cases, so polling goes on.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                // A dialog that never comes must not hold the test.
                if (waited.elapsed() > 10000)
                    reader.stop();
                return;
            }
            // Stops first so that no later tick reads the same dialog again.
            reader.stop();
            texts.seen = true;
            // Screenshots are taken only when the variable is set and non-empty.
            if (const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR"); !folder.isEmpty()) {
                QDir().mkpath(folder);
                dialog->grab().save(folder + QStringLiteral("/file-dialog-") + QLatin1String(shotName) +
                                    QStringLiteral(".png"));
            }
            // A label that is not found reads as an empty string. The comparison then fails
            // instead of crashing.
            const auto label = [dialog](const char* name) {
                const auto* found = dialog->findChild<QLabel*>(QString::fromLatin1(name));
                return found != nullptr ? Plain(found->text()) : QString();
            };
            texts.qtsOwnDialog = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel")) != nullptr;
            texts.direction = dialog->layoutDirection();
            texts.lookIn = label("lookInLabel");
            texts.fileName = label("fileNameLabel");
            texts.fileType = label("fileTypeLabel");
            // Buttons are read in the box's order. The tests expect Open, then Cancel.
            if (const auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
                for (const QAbstractButton* button : box->buttons())
                    texts.buttons << Plain(button->text());
            }
            // Rejecting closes the dialog, which lets the Browse click return and the next case
            // open it again.
            dialog->reject();
        });
        reader.start();
        QTest::mouseClick(m_window->Operate()->UpgradePanel()->BrowseButton(), Qt::LeftButton);
        return texts;
    }
};

// All cases run in one window, one after another. The "-again" rows check that switching back
// replaces the earlier catalogue. Romanian and Slovene must fall back to Qt's English.
TEST_F(QtTextsTest, FileDialogSpeaksTheChosenLanguageOrEnglishWhereQtHasNoCatalogue)
{
    const struct
    {
        int language;
        const char* name;
        const char* lookIn;
        const char* fileName;
        const char* fileType;
        const char* openButton;
        const char* cancelButton;
    } cases[] = {
        {kEnglish, "English", "Look in:", "File name:", "Files of type:", "Open", "Cancel"},
        {kGerman, "German", "Suchen in:", "Dateiname:", "Dateien des Typs:", "Öffnen", "Abbrechen"},
        {kRomanian, "Romanian", "Look in:", "File name:", "Files of type:", "Open", "Cancel"},
        {kSlovene, "Slovene", "Look in:", "File name:", "Files of type:", "Open", "Cancel"},
        {kGerman, "German-again", "Suchen in:", "Dateiname:", "Dateien des Typs:", "Öffnen", "Abbrechen"},
        {kEnglish, "English-again", "Look in:", "File name:", "Files of type:", "Open", "Cancel"},
    };
    for (const auto& c : cases) {
        SetLanguage(c.language);
        const DialogTexts texts = UpgradeDialogTexts(c.name);
        // ASSERT ends the whole test, so a dialog that never opens does not cost each later case
        // its 10 s wait.
        ASSERT_TRUE(texts.seen) << c.name;
        EXPECT_TRUE(texts.qtsOwnDialog) << c.name;
        EXPECT_EQ(texts.lookIn, QString::fromUtf8(c.lookIn)) << c.name;
        EXPECT_EQ(texts.fileName, QString::fromUtf8(c.fileName)) << c.name;
        EXPECT_EQ(texts.fileType, QString::fromUtf8(c.fileType)) << c.name;
        EXPECT_EQ(texts.buttons,
                  (QStringList{QString::fromUtf8(c.openButton), QString::fromUtf8(c.cancelButton)}))
            << c.name;
    }
}

TEST_F(QtTextsTest, PersianFileDialogIsMirroredAndSpeaksQtsPersian)
{
    // Expected texts come from Qt's own Persian catalogue rather than being written here. The test
    // fails if that catalogue cannot be found or loaded.
    const QString catalogue = QtCatalogue::PathOf(QStringLiteral("fa"));
    ASSERT_FALSE(catalogue.isEmpty());
    QTranslator persian;
    ASSERT_TRUE(persian.load(catalogue));
    // The source strings carry '&' marks, so the translations are passed through Plain like the
    // dialog's texts.
    const auto inPersian = [&persian](const char* context, const char* english) {
        return Plain(persian.translate(context, english));
    };

    SetLanguage(kPersian);
    const DialogTexts texts = UpgradeDialogTexts("Persian");
    ASSERT_TRUE(texts.seen);
    EXPECT_EQ(texts.direction, Qt::RightToLeft);
    EXPECT_EQ(texts.lookIn, inPersian("QFileDialog", "Look in:"));
    EXPECT_EQ(texts.fileName, inPersian("QFileDialog", "File &name:"));
    EXPECT_EQ(texts.fileType, inPersian("QFileDialog", "Files of type:"));
    // Open is looked up under the QFileDialog context and Cancel under QPlatformTheme.
    EXPECT_EQ(texts.buttons,
              (QStringList{inPersian("QFileDialog", "&Open"), inPersian("QPlatformTheme", "Cancel")}));
    // Translated, not Qt's English.
    EXPECT_NE(texts.lookIn, QStringLiteral("Look in:"));
    // Without these checks, a pass could come from the dialog and the catalogue lookup both giving
    // Qt's English.
    EXPECT_NE(texts.buttons.value(1), QStringLiteral("Cancel"));
}

} // namespace
