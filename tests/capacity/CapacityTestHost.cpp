/*
 * Builds the environment the calculator tests run in: a 1211 x 700 main window with the page as
 * its child, and an Encode.ini holding the given Resolution value, which the channel dialog is
 * pointed at. The constructor loads the requested language first. The destructor loads eng.lang
 * back so a language test cannot leave its texts for the next one. The helpers find page and
 * dialog children by object name and act on them the way a user would.
 */
#include "CapacityTestHost.h"

#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "Language.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The default Resolution value. Each entry is an id, a comma and a label, closed by '|'.
const char* CapacityTestHost::DefaultResolutions()
{
    return "0,1280x960 (960P)|1,1280x720 (720P)|9,1920x1080 (1080P)|";
}

CapacityTestHost::CapacityTestHost(const QByteArray& resolutionValue, const QString& languageFile)
    : m_mainWindow(std::make_unique<QWidget>())
{
    // Loaded before the page exists, so the page takes its first texts from this language.
    LoadLanguage(languageFile);
    const QString encodePath = m_folder.filePath(QStringLiteral("Encode.ini"));
    QFile file(encodePath);
    // If the file cannot be opened, no Encode.ini is written but the page is still built.
    if (file.open(QIODevice::WriteOnly)) {
        file.write("[ENCODE]\nResolution=" + resolutionValue + "\n");
        file.close();
    }
    m_mainWindow->resize(1211, 700);
    // The page is parented to the main window, so deleting the window through m_mainWindow also
    // deletes the page.
    m_page = new CDlgCapacityCalculator(m_mainWindow.get());
    Dialog().SetEncodePath(encodePath.toStdString());
    m_mainWindow->show();
    m_page->show();
    // Records whether the window was exposed, so a test can tell a window that never showed apart
    // from a failing check.
    m_exposed = QTest::qWaitForWindowExposed(m_mainWindow.get());
}

CapacityTestHost::~CapacityTestHost()
{
    LoadLanguage(QStringLiteral("eng.lang"));
}

bool CapacityTestHost::LoadLanguage(const QString& file)
{
    // The language files are read from the source tree, so tests run without an installed copy.
    return CLanguage::GetInstance()->Load(
        QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/") + file, true);
}

void CapacityTestHost::ClickPage(const char* buttonName)
{
    QTest::mouseClick(PageChild<CxSkinButton>(buttonName), Qt::LeftButton);
}

void CapacityTestHost::ClickDialog(const char* buttonName)
{
    QTest::mouseClick(DialogChild<CxSkinButton>(buttonName), Qt::LeftButton);
}

void CapacityTestHost::TypeInto(QLineEdit* edit, const QString& text)
{
    // The first key replaces the whole text, as after a triple click.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void CapacityTestHost::Pick(const char* comboName, const QString& text)
{
    auto* combo = DialogChild<QComboBox>(comboName);
    // findText returns -1 for a missing text, and setCurrentIndex(-1) then leaves the combo with
    // no current item.
    const int index = combo->findText(text);
    // The same index change a pick from the drop-down makes.
    combo->setCurrentIndex(index);
}

void CapacityTestHost::AddRowWithDialog()
{
    // Opens the dialog only if it is closed, so repeated calls add rows with the dialog's current
    // values.
    if (!Dialog().isVisible())
        ClickPage("addButton");
    ClickDialog("okButton");
}

void CapacityTestHost::TickRow(int row, bool ticked)
{
    // Sets the tick directly. The page's recalculation runs from the item change, not from a mouse
    // click.
    m_page->ChannelList()->topLevelItem(row)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

QString CapacityTestHost::ResultText(const char* labelName)
{
    return PageChild<QLabel>(labelName)->text();
}
