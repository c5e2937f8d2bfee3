// The measuring of the fit test on lone controls: a text one pixel wider than its room is
// clipped, one that fits is not, and each kind of control takes from its room what its painting
// takes (indicators, margins, icons, sort arrows, line breaks).
#include "TextFitChecker.h"

#include "CxSkinButton.h"
#include "LineBreaks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace {

using Verdict = TextFit::Verdict;

// Each test gets a fresh 600 by 400 top-level window; every control is created with it as parent,
// so Qt deletes the controls with the window when the fixture is torn down.
class TextFitCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
    }

    // Maps the window and waits until it is exposed. Tests call it before anything that depends on
    // painting or on laid-out views: skin buttons make their tooltips only while painting, and
    // header sections and tree rows are measured on screen.
    void Show()
    {
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Uses the same measure the checker uses, horizontalAdvance in the control's own font, so
    // expected widths compare like with like.
    int Width(const QWidget& control, const QString& text) const
    {
        return QFontMetrics(control.font()).horizontalAdvance(text);
    }

    std::unique_ptr<QWidget> m_window;
};

// The boundary is exact: room equal to the text's width fits, and one pixel less is Clipped.
// Needed and room are both reported in pixels, and control is the bare class name when the label
// has no object name.
TEST_F(TextFitCheckerTest, ALabelOnePixelTooNarrowIsClipped)
{
    auto* label = new QLabel(QStringLiteral("Devices found"), m_window.get());
    const int width = Width(*label, label->text());
    label->setGeometry(10, 10, width, 20);
    auto fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Fits);
    EXPECT_EQ(fit->needed, width);
    EXPECT_EQ(fit->room, width);

    label->resize(width - 1, 20);
    fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Clipped);
    EXPECT_EQ(fit->needed, width);
    EXPECT_EQ(fit->room, width - 1);
    EXPECT_FALSE(fit->vertical);
    EXPECT_EQ(fit->control, QStringLiteral("QLabel"));
}

// A margin of 3 on each side and an indent of 5 on the aligned side take 11 pixels, so room is the
// label's width minus 11. The font is set in pixels so that fontPixels can be checked as 20.
TEST_F(TextFitCheckerTest, ALabelMeasuresInItsOwnFontWithoutMarginAndIndent)
{
    auto* label = new QLabel(QStringLiteral("Release time:"), m_window.get());
    QFont large = label->font();
    large.setPixelSize(20);
    label->setFont(large);
    label->setMargin(3);
    label->setIndent(5);
    label->setObjectName(QStringLiteral("releaseLabel"));
    const int width = Width(*label, label->text());
    // The margin on both sides and the indent on the left, where the text is aligned.
    label->setGeometry(10, 10, width + 2 * 3 + 5, 30);
    auto fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Fits);
    EXPECT_EQ(fit->fontPixels, 20);
    EXPECT_EQ(fit->control, QStringLiteral("QLabel releaseLabel"));
    // Ten pixels over the text's width now, so room is width - 1: one pixel short.
    label->resize(width + 2 * 3 + 4, 30);
    fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Clipped);
}

// Needed is the widest of the lines split at the explicit line breaks, here the middle one. A
// label exactly that wide fits.
TEST_F(TextFitCheckerTest, ALabelWithLineBreaksMeasuresItsWidestLine)
{
    auto* label = new QLabel(QStringLiteral("short\nthe longer second line\nmid"), m_window.get());
    const int widest = Width(*label, QStringLiteral("the longer second line"));
    label->setGeometry(10, 10, widest, 60);
    const auto fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->needed, widest);
    EXPECT_EQ(fit->verdict, Verdict::Fits);
}

// A word-wrapped label is measured vertically. Needed is the height QFontMetrics::boundingRect
// gives for the text wrapped at the label's width of 150, and room is the label's height.
TEST_F(TextFitCheckerTest, AWordWrappedLabelMustHoldItsLines)
{
    auto* label =
        new QLabel(QStringLiteral("Are you sure you want to restore the default settings of the devices?"),
                   m_window.get());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFontMetrics metrics(label->font());
    const int lines = metrics.boundingRect(QRect(0, 0, 150, 1000), Qt::TextWordWrap, label->text()).height();
    label->setGeometry(10, 10, 150, lines);
    auto fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_TRUE(fit->vertical);
    EXPECT_EQ(fit->verdict, Verdict::Fits);
    EXPECT_EQ(fit->needed, lines);

    // One lineSpacing less height drops the last wrapped line, so the text is Clipped and still
    // reported as vertical.
    label->resize(150, lines - metrics.lineSpacing());
    fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Clipped) << "one line fewer than the text needs";
    EXPECT_TRUE(fit->vertical);

    // A word wider than the label cannot wrap: it overflows sideways.
    label->setText(QStringLiteral("Netzwerkkonfigurationsänderung"));
    // The single word is wider than 60 pixels, so no wrap helps. The verdict turns horizontal,
    // with room 60, however tall the label is.
    label->setGeometry(10, 10, 60, 200);
    fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Clipped);
    EXPECT_FALSE(fit->vertical);
    EXPECT_EQ(fit->room, 60);
}

// Runs the same steps for a Japanese caption and an English one that end in the same bracketed
// unit.
TEST_F(TextFitCheckerTest, AWrappedCaptionOnePixelTooNarrowBreaksInsideItsUnit)
{
    for (const QString& caption :
         {QString::fromUtf8("ビットレート(Kb/s)"), QStringLiteral("Bit Rate (Kb/s)")}) {
        auto* label = new QLabel(caption, m_window.get());
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Whole pixels enough for the text's fractional width.
        const int width = static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(caption)));
        // Room for two lines either way: only where the line breaks can fail.
        label->setGeometry(10, 10, width, 3 * label->fontMetrics().lineSpacing());
        // At full width the caption takes one line, so LineStarts reports no second line and the
        // verdict is Fits.
        auto fit = TextFitChecker::MeasureLabel(*label);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->verdict, Verdict::Fits) << caption.toStdString();
        EXPECT_TRUE(TextFitChecker::LineStarts(caption, label->font(), width).empty());

        // One pixel narrower, the last break that fits is the one after the slash.
        label->resize(width - 1, label->height());
        fit = TextFitChecker::MeasureLabel(*label);
        ASSERT_TRUE(fit);
        // With one pixel less, QLabel breaks after the slash. In "Bit Rate (Kb/s)" the second line
        // starts at "s)", index 13, which is inside the bracketed unit.
        EXPECT_EQ(fit->verdict, Verdict::BrokenInsideWord) << caption.toStdString();
        EXPECT_TRUE(fit->vertical);
        EXPECT_EQ(fit->breakAt, caption.indexOf(QStringLiteral("s)"))) << caption.toStdString();
        // Removes this caption's label, so the next caption is measured alone in the window.
        delete label;
    }

    // Too narrow for "(Kb/" on the first line: the caption breaks before its group, as it may.
    auto* label = new QLabel(QStringLiteral("Bit Rate (Kb/s)"), m_window.get());
    label->setWordWrap(true);
    // As wide as "Bit Rate (K", the first line cannot hold "(Kb/". The only break left is the
    // blank before the group, index 9, which IsAcceptableBreak allows.
    const int width = Width(*label, QStringLiteral("Bit Rate (K"));
    label->setGeometry(10, 10, width, 3 * label->fontMetrics().lineSpacing());
    const auto fit = TextFitChecker::MeasureLabel(*label);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Fits);
    const std::vector<qsizetype> starts = TextFitChecker::LineStarts(label->text(), label->font(), width);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], label->text().indexOf(QLatin1Char('(')));
}

// Each caption is passed through LineBreaks::KeepGroupsWhole, and the width, the indexes and
// LineStarts are all taken from the label's text, not from the caption. One pixel too narrow, that
// text must break exactly once, right before '('.
TEST_F(TextFitCheckerTest, ACaptionWithItsUnitKeptWholeBreaksBeforeTheUnit)
{
    for (const QString& caption :
         {QString::fromUtf8("ビットレート(Kb/s)"), QStringLiteral("Bit Rate (Kb/s)"),
          QString::fromUtf8("Przepływność (kb/s)")}) {
        auto* label = new QLabel(LineBreaks::KeepGroupsWhole(caption), m_window.get());
        label->setWordWrap(true);
        const int width =
            static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())));
        label->setGeometry(10, 10, width - 1, 3 * label->fontMetrics().lineSpacing());
        const auto fit = TextFitChecker::MeasureLabel(*label);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->verdict, Verdict::Fits) << caption.toStdString();
        const std::vector<qsizetype> starts = TextFitChecker::LineStarts(label->text(), label->font(), width - 1);
        ASSERT_EQ(starts.size(), 1u) << caption.toStdString();
        EXPECT_EQ(starts[0], label->text().indexOf(QLatin1Char('('))) << caption.toStdString();
        delete label;
    }
}

// Sweeps every width from the kept text's full width down to half of it, one pixel at a time.
// Every line start LineStarts reports must pass IsAcceptableBreak. For a full width of 121,
// integer division stops the sweep at 60.
TEST_F(TextFitCheckerTest, ACaptionKeptWholeBreaksWellAtEveryWidth)
{
    // Thai sets no blanks between its words: its line breaker must not find a place inside the
    // unit either.
    for (const QString& caption : {QString::fromUtf8("ช่วง I-เฟรม\u200B(100ms)"),
                                   QString::fromUtf8("ビットレート(Kb/s)"),
                                   QString::fromUtf8("نرخ بیت (Kb/s)")}) {
        // Measured in the window's font, the one LineStarts is asked about.
        const QString kept = LineBreaks::KeepGroupsWhole(caption);
        const QFont font = m_window->font();
        const int full = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(kept)));
        for (int width = full; width >= full / 2; --width) {
            for (const qsizetype start : TextFitChecker::LineStarts(kept, font, width))
                EXPECT_TRUE(TextFitChecker::IsAcceptableBreak(kept, start))
                    << caption.toStdString() << " at " << width << " px breaks before " << start;
        }
    }
}

// Checks LineStarts against Qt's own wrap. The number of lines is boundingRect's height divided by
// lineSpacing; 1 << 20 only serves as a height no text reaches. LineStarts returns one entry fewer
// than that, because the first line has no start entry.
TEST_F(TextFitCheckerTest, LineStartsAreTheLinesTheLabelDraws)
{
    const QString text =
        QStringLiteral("Are you sure you want to restore the default settings of the devices?\nSecond paragraph");
    const QFont font = m_window->font();
    for (const int width : {60, 150, 400}) {
        const int lines = QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height() /
                          QFontMetrics(font).lineSpacing();
        const std::vector<qsizetype> starts = TextFitChecker::LineStarts(text, font, width);
        // The index just after the text's '\n' must be among the starts at every width, since an
        // explicit break always begins a new line.
        EXPECT_EQ(static_cast<int>(starts.size()) + 1, lines) << width;
        // The line break of the text starts a line of its own.
        EXPECT_NE(std::find(starts.begin(), starts.end(), text.indexOf(QLatin1Char('\n')) + 1), starts.end())
            << width;
    }
}

// Each case marks with '|' the index where a second line would begin, and says whether
// IsAcceptableBreak accepts it there. The cases cover blanks, a hyphen inside a word, brackets, a
// digit before the break, and scripts written with and without blanks. Korean uses blanks between
// words, so a break inside a Korean word is refused.
TEST_F(TextFitCheckerTest, WhereAWrappedTextMayBreak)
{
    // "|" marks the place of the break, where the second line would start.
    const char* const cases[][2] = {
        {"Bit Rate |(Kb/s)", "yes"},
        {"Bit Rate (Kb/|s)", "no"},
        {"Bit Rate (|Kb/s)", "no"},
        {"Bitrate|(Kb/s)", "yes"},
        {"Bitrate Kb/|s", "no"},
        {"max. 4096 kb|ps", "no"},
        {"4096 |kbps", "yes"},
        {"I-Frame Interval\u200B|(100ms)", "yes"},
        {"I-Frame Interval(100|ms)", "no"},
        {"I-Frame Interval (|100ms)", "no"},
        {"Werte [in |Sekunden] gelten", "no"},
        {"Werte [in Sekunden] |gelten", "yes"},
        {"Netzwerk-|konfiguration", "yes"},
        {"Codierungs|modus", "no"},
        {"H.264+/|H.265+", "no"},
        {"H.|264", "no"},
        {"Anmeldung |fehlgeschlagen", "yes"},
        {"ビットレート|(Kb/s)", "yes"},
        {"ビットレート(Kb/|s)", "no"},
        {"ビット|レート", "yes"},
        {"先にデバイスに|ログインしてください。", "yes"},
        {"30|日", "no"},
        {"ค่า|บิตเรต", "yes"},
        {"비트 |전송률", "yes"},
        {"비트전|송률", "no"},
        {"نرخ |بیت (Kb/s)", "yes"},
        {"نرخ بیت (Kb|/s)", "no"},
    };
    for (const auto& entry : cases) {
        QString text = QString::fromUtf8(entry[0]);
        // A case without a marker would make at equal -1 and make every later step meaningless, so
        // the test stops there.
        const qsizetype at = text.indexOf(QLatin1Char('|'));
        ASSERT_GE(at, 0) << entry[0];
        // With the marker removed, at is the index of the character that would start the second
        // line. For "Bit Rate |(Kb/s)" that is 9, the '('.
        text.remove(at, 1);
        EXPECT_EQ(TextFitChecker::IsAcceptableBreak(text, at), std::string_view(entry[1]) == "yes") << entry[0];
    }
    // The ends of a text are no breaks.
    EXPECT_TRUE(TextFitChecker::IsAcceptableBreak(QStringLiteral("Kb/s"), 0));
    EXPECT_TRUE(TextFitChecker::IsAcceptableBreak(QStringLiteral("Kb/s"), 4));
}

// A label with no text, or with a pixmap in place of text, gives no TextFit at all rather than a
// Fits.
TEST_F(TextFitCheckerTest, PicturesAndEmptyLabelsHaveNoText)
{
    auto* label = new QLabel(m_window.get());
    EXPECT_FALSE(TextFitChecker::MeasureLabel(*label));
    QPixmap picture(10, 10);
    picture.fill(Qt::red);
    label->setPixmap(picture);
    EXPECT_FALSE(TextFitChecker::MeasureLabel(*label));
}

// The check box and the radio button are tested alike. The style's indicator and its spacing take
// more than 10 pixels of the geometry, so a button as wide as its text alone is Clipped. Sixty
// pixels more is enough for either one.
TEST_F(TextFitCheckerTest, ACheckBoxAndARadioButtonLeaveRoomForTheirIndicator)
{
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             new QCheckBox(QStringLiteral("Periodic search"), m_window.get()),
             new QRadioButton(QStringLiteral("Periodic search"), m_window.get())}) {
        // Here text is a width in pixels, not a string.
        const int text = Width(*button, button->text());
        // As wide as the text alone: the indicator has no room left.
        button->setGeometry(10, 10, text, 24);
        auto fit = TextFitChecker::MeasureButton(*button);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->verdict, Verdict::Clipped) << fit->control.toStdString();
        EXPECT_EQ(fit->needed, text);
        EXPECT_LT(fit->room, text - 10) << "the indicator and its spacing";

        button->resize(text + 60, 24);
        fit = TextFitChecker::MeasureButton(*button);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->verdict, Verdict::Fits) << fit->control.toStdString();
    }
}

// The mnemonic is removed before measuring, so "&Save && close" is reported and measured as "Save
// & close". The button's frame takes from the 200 pixels of room.
TEST_F(TextFitCheckerTest, APushButtonMeasuresItsTextWithoutTheMnemonic)
{
    auto* button = new QPushButton(QStringLiteral("&Save && close"), m_window.get());
    button->setGeometry(10, 10, 200, 30);
    const auto fit = TextFitChecker::MeasureButton(*button);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->text, QStringLiteral("Save & close"));
    EXPECT_EQ(fit->needed, Width(*button, QStringLiteral("Save & close")));
    EXPECT_LT(fit->room, 200) << "the button's frame";
    EXPECT_EQ(fit->verdict, Verdict::Fits);

    // A geometry exactly as wide as the text leaves less room than needed once the frame is taken
    // off, so the text is Clipped.
    button->resize(fit->needed, 30);
    EXPECT_EQ(TextFitChecker::MeasureButton(*button)->verdict, Verdict::Clipped);
}

// In "a&&&b", the pair "&&" gives "&" and the next "&" marks b as the mnemonic, so the result is
// "a&b". A lone trailing "&" is dropped, and an empty text stays empty.
TEST_F(TextFitCheckerTest, WithoutMnemonics)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {{"&File", "File"},  {"Save && close", "Save & close"},
                 {"a&&&b", "a&b"},   {"end&", "end"},
                 {"plain", "plain"}, {"", ""}};
    for (const auto& entry : cases)
        EXPECT_EQ(TextFitChecker::WithoutMnemonics(QString::fromLatin1(entry.text)),
                  QString::fromLatin1(entry.shown))
            << entry.text;
}

// Room is 80 for a button 84 wide. Before the button has painted there is no tooltip, so its
// elided caption is Clipped. After Show, Measure renders the window first, and the same caption
// becomes ElidedWithToolTip, with the tooltip equal to the whole caption.
TEST_F(TextFitCheckerTest, AnElidedSkinButtonCaptionFitsOnlyWithItsTooltip)
{
    auto* button = new CxSkinButton(m_window.get());
    button->setGeometry(10, 10, 84, 35);
    button->SetCaption(QStringLiteral("Configuration of every device"));
    // Before it has painted, the button has made no tooltip of the caption.
    auto fit = TextFitChecker::MeasureSkinButton(*button, false);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Clipped);
    EXPECT_EQ(fit->room, 80);
    Show();

    TextFitChecker checker;
    std::vector<TextFit> fits = checker.Measure(m_window.get());
    // Only the skin button draws text in this window, so each Measure call returns exactly one
    // entry.
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].verdict, Verdict::ElidedWithToolTip);
    EXPECT_EQ(button->ToolTipText(), button->Caption());

    // A menu entry or a tab must show its caption whole.
    checker.RequireWholeCaption(button);
    fits = checker.Measure(m_window.get());
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].verdict, Verdict::Clipped);

    // A short caption fits whether the mark is there or not.
    button->SetCaption(QStringLiteral("OK"));
    fits = checker.Measure(m_window.get());
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].verdict, Verdict::Fits);
}

// Text set with setText instead of SetCaption is not taken as a drawn caption. MeasureSkinButton
// returns nothing for this 28 by 28 button.
TEST_F(TextFitCheckerTest, ASkinButtonWithAPictureFaceDrawsNoText)
{
    auto* button = new CxSkinButton(m_window.get());
    button->setText(QStringLiteral("A tooltip text only"));
    button->setGeometry(10, 10, 28, 28);
    EXPECT_FALSE(TextFitChecker::MeasureSkinButton(*button, false));
}

// One entry per section, three in all. Column 1 is exactly as wide as its label, and the section
// margins on both sides (PM_HeaderMargin) leave too little room, so it is Clipped. The control
// string names the section by its index.
TEST_F(TextFitCheckerTest, HeaderSectionsLeaveRoomForMarginsSortArrowAndIcon)
{
    auto* list = new QTreeWidget(m_window.get());
    list->setGeometry(10, 10, 500, 200);
    list->setColumnCount(3);
    list->setHeaderLabels(
        {QStringLiteral("IP address"), QStringLiteral("Login state"), QStringLiteral("No.")});
    const QString text = QStringLiteral("Login state");
    list->setColumnWidth(0, 200);
    list->setColumnWidth(1, Width(*list->header(), text));
    Show();
    const std::vector<TextFit> fits = TextFitChecker::MeasureHeader(*list->header());
    ASSERT_EQ(fits.size(), 3u);
    EXPECT_EQ(fits[0].verdict, Verdict::Fits);
    EXPECT_EQ(fits[1].verdict, Verdict::Clipped) << "the section's margins take from its width";
    EXPECT_EQ(fits[1].control, QStringLiteral("QHeaderView section 1"));

    // Wide enough with its margins; then a sort arrow or an icon takes the room again.
    const int margin = list->style()->pixelMetric(QStyle::PM_HeaderMargin);
    // With both margins added the title fits. A sort indicator on the section, or a 12 pixel icon,
    // then takes room from it again.
    list->setColumnWidth(1, Width(*list->header(), text) + 2 * margin);
    EXPECT_EQ(TextFitChecker::MeasureHeader(*list->header())[1].verdict, Verdict::Fits);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(TextFitChecker::MeasureHeader(*list->header())[1].verdict, Verdict::Clipped);
    // The sort indicator is hidden again, so only the icon is left taking room in the next check.
    list->header()->setSortIndicatorShown(false);
    QPixmap box(12, 12);
    box.fill(Qt::blue);
    list->headerItem()->setIcon(1, QIcon(box));
    EXPECT_EQ(TextFitChecker::MeasureHeader(*list->header())[1].verdict, Verdict::Clipped);
}

// One entry for each cell on screen: the root and its expanded child. The row in the control
// string counts within the parent, so the child is row 0. A stretched last section is turned off
// so that setColumnWidth decides the width.
TEST_F(TextFitCheckerTest, TreeCellsLeaveRoomForTheCheckBoxAndTheDelegatesMargins)
{
    auto* tree = new QTreeWidget(m_window.get());
    tree->setGeometry(10, 10, 300, 200);
    tree->setHeaderHidden(true);
    tree->header()->setStretchLastSection(false);
    tree->setColumnCount(1);
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Device list")});
    auto* child = new QTreeWidgetItem(root, {QStringLiteral("192.168.100.200  Upgrade succeeded")});
    child->setCheckState(0, Qt::Unchecked);
    tree->expandItem(root);
    tree->setColumnWidth(0, 300);
    Show();
    std::vector<TextFit> fits = TextFitChecker::MeasureCells(*tree);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0].verdict, Verdict::Fits);
    EXPECT_EQ(fits[1].verdict, Verdict::Fits);
    EXPECT_EQ(fits[1].control, QStringLiteral("QTreeWidget row 0 column 0"));

    // The child's cell as wide as its text: its check box and the margins leave too little.
    const int indentation = tree->indentation();
    // Indentation plus the text's width would hold the bare text, but the child's check box and
    // the delegate's margins also need room, so the text is Clipped.
    tree->setColumnWidth(0, indentation + Width(*tree, child->text(0)));
    fits = TextFitChecker::MeasureCells(*tree);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[1].verdict, Verdict::Clipped);

    // Collapsed, the child is not on screen.
    tree->collapseItem(root);
    // Once the root is collapsed, only the root's cell is measured.
    EXPECT_EQ(TextFitChecker::MeasureCells(*tree).size(), 1u);
}

// As the batch page's device tree: a style sheet on the items, a check box, statuses behind
// addresses. The style sizes a text's rectangle to the text itself, so the room must come from the
// column, and the delegate elides a text that is wider by any part of a pixel.
TEST_F(TextFitCheckerTest, ATreeCellsRoomIsItsColumnsWhateverItsTextAndAlignment)
{
    // Room comes from the column, not from the text rectangle that the style sizes to the text. So
    // a right-aligned text and a longer text in the same column get the same room, as fits[2] and
    // fits[3] check against fits[1].
    auto* tree = new QTreeWidget(m_window.get());
    tree->setGeometry(10, 10, 300, 200);
    tree->setHeaderHidden(true);
    tree->setStyleSheet(QStringLiteral("QTreeView::item { min-height: 18px; }"));
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Devices")});
    const QStringList texts = {QStringLiteral("255.255.255.255  OK"),
                               QStringLiteral("255.255.255.255  Connection limit"),
                               QStringLiteral("255.255.255.255  Trop de connexions")};
    for (const QString& text : texts) {
        auto* item = new QTreeWidgetItem(root, {text});
        item->setCheckState(0, Qt::Unchecked);
    }
    root->child(1)->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    tree->expandItem(root);
    Show();

    std::vector<TextFit> fits = TextFitChecker::MeasureCells(*tree);
    ASSERT_EQ(fits.size(), 4u);
    const int room = fits[1].room;
    EXPECT_EQ(fits[2].room, room) << "a right-aligned text has the same room";
    EXPECT_EQ(fits[3].room, room) << "a longer text has the same room";
    // The check box and the margins take part of the width left after indentation.
    EXPECT_LT(room, tree->viewport()->width() - tree->indentation()) << "the check box takes its part";

    // Each text in a column whose room is one pixel short of its width, then just its width.
    const QFontMetricsF metrics(tree->font());
    // otherParts is everything in the column except the text's room: indentation, check box and
    // margins. It is constant across rows, so room equals the column width minus otherParts.
    const int otherParts = tree->columnWidth(0) - room;
    // Without this the last section would stretch over the viewport, and setColumnWidth would not
    // give the exact widths that follow.
    tree->header()->setStretchLastSection(false);
    for (int row = 0; row < 3; ++row) {
        const double width = metrics.horizontalAdvance(texts[row]);
        // A text 101.3 pixels wide gives whole = 102. Room 101 is Clipped because the delegate
        // elides for any part of a pixel, and room 102 fits. The row's fit is at row + 1 because
        // the root comes first.
        const int whole = static_cast<int>(std::ceil(width));
        tree->setColumnWidth(0, otherParts + whole - 1);
        EXPECT_EQ(TextFitChecker::MeasureCells(*tree)[static_cast<std::size_t>(row) + 1].verdict,
                  Verdict::Clipped)
            << texts[row].toStdString() << ", " << width << " px, in " << whole - 1;
        tree->setColumnWidth(0, otherParts + whole);
        EXPECT_EQ(TextFitChecker::MeasureCells(*tree)[static_cast<std::size_t>(row) + 1].verdict,
                  Verdict::Fits)
            << texts[row].toStdString() << ", " << width << " px, in " << whole;
    }
}

// Every entry is measured against the edit field, not only the current one. The arrow takes more
// than 15 of the 100 pixels. An editable combo reports nothing, because its text is whatever the
// user types.
TEST_F(TextFitCheckerTest, EveryComboEntryMustFitTheEditField)
{
    auto* combo = new QComboBox(m_window.get());
    combo->addItems({QStringLiteral("PAL"), QStringLiteral("A much longer quality name")});
    combo->setGeometry(10, 10, 100, 28);
    const std::vector<TextFit> fits = TextFitChecker::MeasureComboEntries(*combo);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0].verdict, Verdict::Fits);
    EXPECT_EQ(fits[1].verdict, Verdict::Clipped);
    EXPECT_LT(fits[1].room, 100 - 15) << "the arrow's part of the box";
    combo->setEditable(true);
    EXPECT_TRUE(TextFitChecker::MeasureComboEntries(*combo).empty()) << "typed text is the user's";
}

TEST_F(TextFitCheckerTest, TabsGroupBoxTitlesAndHiddenControls)
{
    // Tab texts are reported without their mnemonic, as the tab draws them.
    auto* bar = new QTabBar(m_window.get());
    bar->addTab(QStringLiteral("Channel"));
    bar->addTab(QStringLiteral("&Encoding"));
    bar->setGeometry(10, 10, 300, 30);
    const std::vector<TextFit> tabs = TextFitChecker::MeasureTabs(*bar);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[1].text, QStringLiteral("Encoding"));
    EXPECT_EQ(tabs[1].verdict, Verdict::Fits);

    auto* box = new QGroupBox(QStringLiteral("Network parameters"), m_window.get());
    box->setGeometry(10, 60, 300, 80);
    auto fit = TextFitChecker::MeasureGroupBox(*box);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Fits);
    // The box is one pixel narrower than its title's width, which leaves even less room once the
    // frame is taken off, so the title is Clipped.
    box->resize(Width(*box, box->title()) - 1, 80);
    fit = TextFitChecker::MeasureGroupBox(*box);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->verdict, Verdict::Clipped);

    // Only what is on screen counts.
    auto* hidden = new QLabel(QStringLiteral("A hidden label far too long for its place"), m_window.get());
    hidden->setGeometry(10, 150, 20, 20);
    hidden->hide();
    Show();
    TextFitChecker checker;
    for (const TextFit& measured : checker.Measure(m_window.get()))
        EXPECT_NE(measured.widget, hidden);
}

} // namespace

namespace {

// The caption's label spans x 30 to 149 and its value starts at 150. With the default leading
// alignment, the Arabic text is drawn at the label's right edge, 149, which leaves less than
// kMinimumGap before the value, so the pair is reported as RunsIntoNeighbour.
TEST_F(TextFitCheckerTest, ARightToLeftCaptionAlignedAgainstItsValueRunsIntoIt)
{
    auto* caption = new QLabel(QString::fromUtf8("الإصدار:"), m_window.get());
    auto* value = new QLabel(QStringLiteral("V1.0.0"), m_window.get());
    caption->setGeometry(30, 80, 120, 24);
    value->setGeometry(150, 80, 260, 24);
    Show();
    // QLabel lays the Arabic text out right to left: its leading edge is the label's right.
    const QRect drawn = TextFitChecker::DrawnTextRect(*caption);
    EXPECT_EQ(drawn.right(), caption->geometry().right());
    std::vector<TextFit> fits = TextFitChecker::MeasureNeighbours(*caption);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].verdict, Verdict::RunsIntoNeighbour);
    EXPECT_EQ(fits[0].neighbour, value);
    EXPECT_LT(fits[0].room, TextFitChecker::kMinimumGap);

    // Kept at the left, as the window's left-to-right layout has it, the text leaves the gap.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    EXPECT_EQ(TextFitChecker::DrawnTextRect(*caption).left(), caption->geometry().left());
    EXPECT_TRUE(TextFitChecker::MeasureNeighbours(*caption).empty());
    // A left-to-right text was never moved.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setText(QStringLiteral("Version:"));
    EXPECT_TRUE(TextFitChecker::MeasureNeighbours(*caption).empty());

    // The whole window reports the pair once.
    caption->setText(QString::fromUtf8("الإصدار:"));
    // Measuring the whole window gives one RunsIntoNeighbour for the pair. The value label is not
    // reported a second time as running into the caption.
    TextFitChecker checker;
    int runningInto = 0;
    for (const TextFit& fit : checker.Measure(m_window.get()))
        runningInto += fit.verdict == Verdict::RunsIntoNeighbour ? 1 : 0;
    EXPECT_EQ(runningInto, 1);

    // A caption cut off by its own label is one finding, not a second one of its value as well.
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    caption->setText(QStringLiteral("Firmware version number of the device:"));
    std::vector<TextFit> findings;
    for (const TextFit& fit : checker.Measure(m_window.get())) {
        if (fit.verdict != Verdict::Fits)
            findings.push_back(fit);
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].verdict, Verdict::Clipped);
    EXPECT_EQ(findings[0].widget, caption);
}

} // namespace
