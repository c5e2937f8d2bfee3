#include "TextDirectionStyle.h"

#include "BidiText.h"
#include "CMyColorHeadCtrlEx.h"
#include "CMyColorListCtrlEx.h"
#include "GuiTestHelpers.h"
#include "JoinedCaption.h"
#include "Language.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using gui_test::Grab;

namespace {

const QString kLanguageFolder = QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/");

// The box of the pixels that differ from their line's left-most pixel, the background (a list's
// rows are shaded from top to bottom).
QRect InkBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb background = picture.pixel(0, y);
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QImage Ink(const QImage& picture)
{
    return picture.copy(InkBox(picture));
}

// A text drawn the way a label draws it, in the label's font, aligned right, as a paragraph of
// the given direction.
QImage AlignedRight(const QLabel& label, const QImage& like, Qt::LayoutDirection direction, const QString& text)
{
    QImage picture(like.size(), QImage::Format_RGB32);
    picture.fill(like.pixel(0, 0));
    QPainter painter(&picture);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(QPalette::WindowText));
    const Qt::TextFlag paragraph =
        direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter.drawText(picture.rect(),
                     static_cast<int>(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter) | paragraph,
                     text);
    return picture;
}

QImage AlignedRight(const QLabel& label, const QImage& like, Qt::LayoutDirection direction)
{
    return AlignedRight(label, like, direction, label.text());
}

// Where the blanks between the words of a one-line text fall, from the left edge of its ink:
// the text's order, whatever fraction of a pixel it was drawn at. Lines of one colour (a cell's
// frame) are not text.
std::vector<int> Blanks(const QImage& picture)
{
    std::vector<int> textRows;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 1; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(0, y)) {
                textRows.push_back(y);
                break;
            }
        }
    }
    const auto empty = [&](int x) {
        for (int y : textRows) {
            if (picture.pixel(x, y) != picture.pixel(0, y))
                return false;
        }
        return true;
    };
    int left = 0;
    while (left < picture.width() && empty(left))
        ++left;
    int right = picture.width() - 1;
    while (right > left && empty(right))
        --right;
    std::vector<int> blanks;
    int run = 0;
    for (int x = left; x <= right; ++x) {
        run = empty(x) ? run + 1 : 0;
        if (run == 4)
            blanks.push_back(x - left);
    }
    return blanks;
}

// The middle of the nearly white pixels: a check box's inside.
int WhiteCentre(const QImage& picture)
{
    int sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qRed(pixel) >= 240 && qGreen(pixel) >= 240 && qBlue(pixel) >= 240) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : -1;
}

// Widgets on a window of their own, drawn left to right or right to left by the program's style.
class TextDirectionStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextDirectionStyle::Apply(Qt::LeftToRight);
        m_window = std::make_unique<QWidget>();
        m_window->resize(520, 400);
    }

    void TearDown() override
    {
        m_window.reset();
        TextDirectionStyle::Apply(Qt::LeftToRight);
        CLanguage::GetInstance()->Load(kLanguageFolder + QStringLiteral("eng.lang"), true);
    }

    void Show()
    {
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    static void SetDirection(Qt::LayoutDirection direction)
    {
        TextDirectionStyle::Apply(direction);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(TextDirectionStyleTest, ApplyInstallsTheStyleOnceAndSetsTheDirection)
{
    SetDirection(Qt::RightToLeft);
    QStyle* style = QApplication::style();
    EXPECT_NE(dynamic_cast<TextDirectionStyle*>(style), nullptr);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(m_window->isRightToLeft());
    SetDirection(Qt::LeftToRight);
    EXPECT_EQ(QApplication::style(), style);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(m_window->isRightToLeft());
}

TEST_F(TextDirectionStyleTest, LabelsRunRightToLeftFromTheRightAndValuesKeepTheirOrder)
{
    auto* label = new QLabel(m_window.get());
    label->setGeometry(10, 10, 300, 24);
    Show();
    const struct
    {
        QString text;
        bool rightToLeftLetters;
    } rows[] = {
        {QString::fromUtf8("كلمة المرور"), true},
        // Starts with a Latin word: Qt would lay it out left to right and read it backwards.
        {QString::fromUtf8("DNS المفضل"), true},
        {QStringLiteral("2026-12-12  18:00:00"), false},
        {QStringLiteral("V2.1.0 (build 7)"), false},
        {QStringLiteral("4000 GB"), false},
        {QStringLiteral("tx.Add_channel"), false},
    };
    for (const auto& row : rows) {
        const std::string name = row.text.toStdString();
        label->setText(row.text);
        SetDirection(Qt::LeftToRight);
        const QImage leftToRight = Grab(label);
        SetDirection(Qt::RightToLeft);
        const QImage rightToLeft = Grab(label);

        // Aligned from the right in a right-to-left program, whatever the text.
        EXPECT_GE(InkBox(rightToLeft).right(), label->width() - 3) << name;
        if (row.rightToLeftLetters) {
            // A right-to-left paragraph.
            EXPECT_EQ(rightToLeft, AlignedRight(*label, rightToLeft, Qt::RightToLeft)) << name;
        } else {
            // A value keeps its own left-to-right order; only its place changes.
            EXPECT_LE(InkBox(leftToRight).left(), 2) << name;
            EXPECT_EQ(rightToLeft, AlignedRight(*label, rightToLeft, Qt::LeftToRight)) << name;
        }
    }
    // The checks tell the two orders apart: these texts read otherwise as the other paragraph.
    for (const char* text : {"DNS المفضل", "2026-12-12  18:00:00", "4000 GB"}) {
        label->setText(QString::fromUtf8(text));
        EXPECT_NE(AlignedRight(*label, Grab(label), Qt::LeftToRight),
                  AlignedRight(*label, Grab(label), Qt::RightToLeft))
            << text;
    }
}

TEST_F(TextDirectionStyleTest, ALeftToRightRunInsideARightToLeftLabelKeepsItsSigns)
{
    auto* label = new QLabel(m_window.get());
    label->setGeometry(10, 10, 300, 24);
    Show();
    SetDirection(Qt::RightToLeft);
    const QString fsi(QChar(BidiText::kFirstStrongIsolate));
    const QString pdi(QChar(BidiText::kPopDirectionalIsolate));
    const struct
    {
        QString text;
        QString run;
    } rows[] = {
        {QString::fromUtf8("پشتیبانی از H.264+/H.265+"), QStringLiteral("H.264+/H.265+")},
        {QString::fromUtf8("H.264+/H.265+ פעיל"), QStringLiteral("H.264+/H.265+")},
        {QString::fromUtf8("معدل البت Kb/s+"), QStringLiteral("Kb/s+")},
    };
    for (const auto& row : rows) {
        label->setText(row.text);
        const QImage shown = Grab(label);
        QString isolated = row.text;
        isolated.replace(row.run, fsi + row.run + pdi);
        // The run keeps its own order inside the right-to-left paragraph; drawn as one paragraph
        // with the run's signs resolved right to left, its last "+" would stand at its other end.
        EXPECT_EQ(shown, AlignedRight(*label, shown, Qt::RightToLeft, isolated)) << row.text.toStdString();
        EXPECT_NE(shown, AlignedRight(*label, shown, Qt::RightToLeft)) << row.text.toStdString();
    }
}

TEST_F(TextDirectionStyleTest, PicturesAndLabelsBesideTheirControlKeepTheirSide)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    auto* picture = new QLabel(m_window.get());
    picture->setGeometry(10, 10, 120, 30);
    picture->setPixmap(red);
    auto* unit = new QLabel(QString::fromUtf8("ساعات"), m_window.get());
    unit->setGeometry(10, 50, 120, 24);
    TextDirectionStyle::KeepBesideLeftNeighbour(unit);
    Show();
    SetDirection(Qt::RightToLeft);

    QRect redBox;
    const QImage pictureShown = Grab(picture);
    for (int y = 0; y < pictureShown.height(); ++y) {
        for (int x = 0; x < pictureShown.width(); ++x) {
            if (pictureShown.pixel(x, y) == qRgb(255, 0, 0))
                redBox |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_EQ(redBox.left(), 0);
    EXPECT_EQ(redBox.width(), 16);
    EXPECT_LE(InkBox(Grab(unit)).left(), 2);
    EXPECT_EQ(unit->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
}

TEST_F(TextDirectionStyleTest, EditBoxesAlignFromTheRightAndComeBack)
{
    auto* address = new QLineEdit(QStringLiteral("192.168.2.113"), m_window.get());
    address->setGeometry(10, 10, 200, 28);
    auto* centred = new QLineEdit(QStringLiteral("80"), m_window.get());
    centred->setGeometry(10, 50, 200, 28);
    centred->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Show();
    const Qt::Alignment ownAlignment = address->alignment();
    const QImage leftToRight = Grab(address);

    SetDirection(Qt::RightToLeft);
    EXPECT_EQ(address->alignment(), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    EXPECT_EQ(centred->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    // The text, inside the frame, has gone to the right.
    const QImage text = Grab(address).copy(address->rect().adjusted(3, 3, -3, -3));
    EXPECT_GT(InkBox(text).left(), text.width() / 2);
    // An edit made while the program runs right to left is aligned when it is first shown.
    auto* later = new QLineEdit(QStringLiteral("255.255.255.0"), m_window.get());
    later->setGeometry(10, 90, 200, 28);
    later->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(later->alignment(), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);

    SetDirection(Qt::LeftToRight);
    EXPECT_EQ(address->alignment(), ownAlignment);
    EXPECT_EQ(later->alignment(), ownAlignment);
    EXPECT_EQ(centred->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(Grab(address), leftToRight);
}

TEST_F(TextDirectionStyleTest, ComboBoxesKeepTheirValuesInOrder)
{
    auto* combo = new QComboBox(m_window.get());
    combo->setGeometry(10, 10, 200, 26);
    combo->addItems({QStringLiteral("4000 GB"), QStringLiteral("2026-12-12  10:00:00")});
    Show();
    // The value drawn left to right on its own in that font, for its blanks.
    const auto blanksOf = [](const QString& text, const QFont& font) {
        QImage picture(300, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(picture.rect(), static_cast<int>(Qt::AlignCenter) | Qt::TextForceLeftToRight, text);
        painter.end();
        return Blanks(picture);
    };
    SetDirection(Qt::RightToLeft);
    for (int index = 0; index < combo->count(); ++index) {
        combo->setCurrentIndex(index);
        QCoreApplication::processEvents();
        // The shown choice, inside the frame and clear of the arrow on the left.
        const QImage shown = Grab(combo).copy(combo->rect().adjusted(30, 4, -4, -4));
        const std::vector<int> blanks = Blanks(shown);
        const std::vector<int> expected = blanksOf(combo->itemText(index), combo->font());
        ASSERT_EQ(blanks.size(), expected.size()) << index;
        for (std::size_t i = 0; i < blanks.size(); ++i)
            EXPECT_NEAR(blanks[i], expected[i], 1) << index;
        EXPECT_GE(InkBox(shown).right(), shown.width() - 12) << index;
    }

    // The open list shows them the same way.
    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    for (int index = 0; index < combo->count(); ++index) {
        // The right part of the item, where its text is, clear of the list's left edge.
        QRect item = view->visualRect(view->model()->index(index, 0)).adjusted(2, 2, -2, -2);
        item &= view->viewport()->rect().adjusted(0, 0, -2, 0);
        item.setLeft(item.right() - 150);
        const QImage shown = view->viewport()->grab(item).toImage().convertToFormat(QImage::Format_RGB32);
        const std::vector<int> blanks = Blanks(shown);
        const std::vector<int> expected = blanksOf(combo->itemText(index), view->font());
        ASSERT_EQ(blanks.size(), expected.size()) << index;
        for (std::size_t i = 0; i < blanks.size(); ++i)
            EXPECT_NEAR(blanks[i], expected[i], 1) << index;
        EXPECT_GE(InkBox(shown).right(), shown.width() - 12) << index;
    }
    combo->hidePopup();
}

TEST_F(TextDirectionStyleTest, CheckBoxesPutTheirBoxRightOfTheText)
{
    auto* box = new QCheckBox(QString::fromUtf8("عنوان IP"), m_window.get());
    box->setGeometry(10, 10, 200, 24);
    Show();
    const auto indicator = [box] {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    };
    EXPECT_LT(indicator().center().x(), box->width() / 2);
    SetDirection(Qt::RightToLeft);
    EXPECT_GT(indicator().center().x(), box->width() / 2);
    EXPECT_EQ(box->geometry(), QRect(10, 10, 200, 24));
}

TEST_F(TextDirectionStyleTest, ListsKeepTheirColumnsAndRunTheirCellsRightToLeft)
{
    auto* list = new CMyColorListCtrlEx(m_window.get());
    list->setGeometry(10, 10, 480, 200);
    list->setColumnCount(3);
    list->setHeaderLabels(
        {QStringLiteral("#"), QString::fromUtf8("عنوان IP"), QString::fromUtf8("وقت الجهاز")});
    const int widths[] = {40, 160, 200};
    for (int column = 0; column < 3; ++column)
        list->setColumnWidth(column, widths[column]);
    for (int row = 0; row < 30; ++row) {
        auto* item = new QTreeWidgetItem(
            {QString::number(row + 1), QStringLiteral("127.1.0.21"), QStringLiteral("2026-12-12  10:00:00")});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        list->addTopLevelItem(item);
    }
    Show();
    const QRect firstRow = list->visualItemRect(list->topLevelItem(0));
    const auto cell = [list, &firstRow](int column) {
        const QRect area(list->header()->sectionViewportPosition(column) + 1, firstRow.top() + 2,
                         list->header()->sectionSize(column) - 2, firstRow.height() - 4);
        return list->viewport()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto heading = [list](int column) {
        const QRect area(list->header()->sectionViewportPosition(column) + 2, 2,
                         list->header()->sectionSize(column) - 4, list->header()->height() - 4);
        return list->header()->viewport()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage timeLeftToRight = cell(2);
    const QImage checkLeftToRight = cell(0);
    const QImage headingLeftToRight = heading(1);
    const auto scrollBarPlace = [list] {
        return QRect(list->verticalScrollBar()->mapTo(list, QPoint(0, 0)), list->verticalScrollBar()->size());
    };
    const QRect scrollBar = scrollBarPlace();

    SetDirection(Qt::RightToLeft);
    // The columns and the scroll bar stay where they were.
    EXPECT_EQ(list->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(list->header()->sectionViewportPosition(0), 0);
    EXPECT_EQ(list->header()->sectionViewportPosition(1), 40);
    EXPECT_EQ(list->header()->sectionViewportPosition(2), 200);
    EXPECT_EQ(scrollBarPlace(), scrollBar);
    EXPECT_GT(scrollBar.left(), list->width() / 2);
    // A time moves to the right of its cell and keeps its order.
    const QImage timeRightToLeft = cell(2);
    EXPECT_GE(InkBox(timeRightToLeft).right(), timeRightToLeft.width() - 5);
    EXPECT_LE(InkBox(timeLeftToRight).left(), 4);
    ASSERT_EQ(Blanks(timeLeftToRight).size(), 1u);
    EXPECT_NEAR(Blanks(timeRightToLeft).at(0), Blanks(timeLeftToRight).at(0), 1);
    // The check box goes to the right of its number.
    EXPECT_LT(WhiteCentre(checkLeftToRight), checkLeftToRight.width() / 2);
    EXPECT_GT(WhiteCentre(cell(0)), checkLeftToRight.width() / 2);
    // A heading that starts with a Latin word reads from the right: its words change places.
    EXPECT_NE(Ink(heading(1)), Ink(headingLeftToRight));

    SetDirection(Qt::LeftToRight);
    EXPECT_EQ(cell(2), timeLeftToRight);
    EXPECT_EQ(cell(0), checkLeftToRight);
    EXPECT_EQ(heading(1), headingLeftToRight);
}

TEST_F(TextDirectionStyleTest, JoinedCaptionShowsTheCaptionFirstInARightToLeftLanguage)
{
    auto* caption = new QLabel(m_window.get());
    auto* value = new QLabel(m_window.get());
    JoinedCaption inValue(caption, value, JoinedCaption::Holder::Value);
    auto* countCaption = new QLabel(m_window.get());
    auto* count = new QLabel(m_window.get());
    JoinedCaption inCaption(countCaption, count, JoinedCaption::Holder::Caption);

    ASSERT_TRUE(CLanguage::GetInstance()->Load(kLanguageFolder + QStringLiteral("eng.lang"), true));
    inValue.SetCaption(CLanguage::Text("tx.Version"));
    inValue.SetValue(QStringLiteral("V1.0.0"));
    inCaption.SetCaption(CLanguage::Text("tx.dev_num_descri"));
    inCaption.SetValue(QStringLiteral("12"));
    EXPECT_EQ(caption->text(), QStringLiteral("Version:"));
    EXPECT_EQ(value->text(), QStringLiteral("V1.0.0"));
    EXPECT_EQ(countCaption->text(), QStringLiteral("Devices found"));
    EXPECT_EQ(count->text(), QStringLiteral("12"));

    ASSERT_TRUE(CLanguage::GetInstance()->Load(kLanguageFolder + QStringLiteral("Ar.lang"), true));
    inValue.SetCaption(CLanguage::Text("tx.Version"));
    inCaption.SetCaption(CLanguage::Text("tx.dev_num_descri"));
    const QString fsi(QChar(BidiText::kFirstStrongIsolate));
    const QString pdi(QChar(BidiText::kPopDirectionalIsolate));
    EXPECT_EQ(caption->text(), QString());
    EXPECT_EQ(value->text(), QString::fromUtf8("الإصدار: ") + fsi + QStringLiteral("V1.0.0") + pdi);
    EXPECT_EQ(countCaption->text(),
              QString::fromUtf8("الأجهزة المكتشفة ") + fsi + QStringLiteral("12") + pdi);
    EXPECT_EQ(count->text(), QString());
    // Without a value there is nothing to join.
    inValue.SetValue(QString());
    EXPECT_EQ(caption->text(), QString::fromUtf8("الإصدار:"));
    EXPECT_EQ(value->text(), QString());

    ASSERT_TRUE(CLanguage::GetInstance()->Load(kLanguageFolder + QStringLiteral("eng.lang"), true));
    inCaption.SetCaption(CLanguage::Text("tx.dev_num_descri"));
    EXPECT_EQ(countCaption->text(), QStringLiteral("Devices found"));
    EXPECT_EQ(count->text(), QStringLiteral("12"));
}

} // namespace
