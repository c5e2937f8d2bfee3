/*
 * Tests the Tool helpers that police line-edit input and count checked tree items, all on real Qt
 * widgets. ClampEditNumber is driven two ways: by direct calls on preset text, and wired to
 * textChanged so it reruns after every keystroke, including after the text it writes itself.
 * LimitEditUtf8Length and LimitEditAnsiLength are given strings whose UTF-8 size crosses their
 * byte limits, and the caret is checked after each rewrite. CountCheckedTreeItems is checked
 * against a tree whose first top-level item holds devices in mixed check states.
 */
#include "Tool.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <climits>
#include <gtest/gtest.h>

namespace {

// Lets cases be written as UTF-8 literals, so they can hold multi-byte characters and characters
// outside the Basic Multilingual Plane.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One table row: the allowed range, the text typed into the edit, and the text the clamp must
// leave.
struct ClampCase
{
    std::uint64_t minimum;
    std::uint64_t maximum;
    const char* typed;
    const char* expected;
};

TEST(ToolEditsTest, ClampEditNumberRewritesOutOfRangeAndMalformedNumbers)
{
    // Leading digits are kept and the rest is dropped: "12a" becomes 12. "a12" has no leading
    // digit, so it reads as 0, and "00" under minimum 1 becomes "1".
    const ClampCase cases[] = {
        {0, 24, "25", "24"},          {0, 24, "", "0"},
        {0, 24, "007", "7"},          {0, 24, "0", "0"},
        {0, 24, "12a", "12"},         {0, 24, "a12", "0"},
        {0, 24, "-3", "24"},                                 // negative compares as a very large number
        {0, 24, "12", "12"},          {0, 24, "1 2", "1 2"}, // begins and ends with a digit: left as typed
        {0, 24, " 5", "5"},           {0, 24, "+5", "5"},
        {0, 24, "99999999999", "24"}, {1, 1024, "", "1"},
        {1, 1024, "0", "1"},          {1, 1024, "1024", "1024"},
        {1, 1024, "1025", "1024"},    {1, 1024, "00", "1"},
        {0, 0xFFFFFFFFu, "-1", "-1"}, // written as "%d" of the low 32 bits
    };
    for (const ClampCase& c : cases) {
        QLineEdit edit;
        edit.setText(U(c.typed));
        // The caret starts at 0, so any rewrite shows up as the caret moving to the end.
        edit.setCursorPosition(0);
        Tool::ClampEditNumber(&edit, c.minimum, c.maximum);
        EXPECT_EQ(edit.text(), U(c.expected)) << c.typed;
        // The caret position is checked only for rewritten text, which must leave the caret after
        // the last character.
        if (edit.text() != U(c.typed)) {
            EXPECT_EQ(edit.cursorPosition(), edit.text().size()) << c.typed;
        }
        // Only what is written into an emptied edit stays selected.
        EXPECT_EQ(edit.selectedText(), *c.typed == '\0' ? U(c.expected) : QString()) << c.typed;
    }
}

TEST(ToolEditsTest, ClampEditNumberWhileTheUserTypes)
{
    QLineEdit edit;
    // Every keystroke reruns the clamp. The clamp's own setText emits textChanged again, so the
    // rewrite has to settle on a value that it leaves alone.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                     [&edit] { Tool::ClampEditNumber(&edit, 1, 1024); });
    // Typing "2000" passes through "2", "20" and "200", all in range, then "2000" exceeds 1024 and
    // is cut to the maximum.
    QTest::keyClicks(&edit, QStringLiteral("2000"));
    EXPECT_EQ(edit.text(), QStringLiteral("1024"));
    // Backspace on "1024" leaves "102", which is in range and stays as typed.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("102"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    EXPECT_EQ(edit.cursorPosition(), 1);
    // The minimum written into the emptied edit is selected: the next digits replace it.
    EXPECT_EQ(edit.selectedText(), QStringLiteral("1"));
    // The selected "1" is replaced by the first typed digit, so the result is "8", then "81", then
    // "818".
    QTest::keyClicks(&edit, QStringLiteral("818"));
    EXPECT_EQ(edit.text(), QStringLiteral("818"));
    // Emptied by the last backspace, then typed into again.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&edit, Qt::Key_Backspace);
    // The third backspace empties the edit, and the clamp writes the minimum back as selected text
    // that the typed "16" replaces.
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    QTest::keyClicks(&edit, QStringLiteral("16"));
    EXPECT_EQ(edit.text(), QStringLiteral("16"));
    // A lone "0" is not an emptied edit: it becomes the minimum with the caret after it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("0"));
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    EXPECT_FALSE(edit.hasSelectedText());

    // A maximum whose "%d" form is negative is rewritten once, not for ever.
    QLineEdit wide;
    // Counts textChanged emissions, so the test can limit how often the handler triggers itself
    // again.
    int changes = 0;
    QObject::connect(&wide, &QLineEdit::textChanged, &wide, [&wide, &changes] {
        ++changes;
        Tool::ClampEditNumber(&wide, 0, 0xFFFFFFFFu);
    });
    // A single insert of "-5" lands on "-1", the "%d" form of 0xFFFFFFFF that the case table also
    // expects.
    wide.insert(QStringLiteral("-5"));
    EXPECT_EQ(wide.text(), QStringLiteral("-1"));
    // A limit of 4 allows the insert and a few follow-up rewrites, but fails if each rewrite keeps
    // causing another.
    EXPECT_LE(changes, 4);
}

TEST(ToolEditsTest, LimitEditUtf8Length)
{
    struct Case
    {
        const char* name;
        QString text;
        QString expected;
    };
    // The system's path length: PATH_MAX bytes with the terminating zero.
    constexpr int kPathBytes = PATH_MAX - 1;
    // Longer than 256 bytes but far below the limit, so it must survive unchanged.
    const QString longPath =
        QStringLiteral("/srv/") + QString(300, QLatin1Char('f')) + QStringLiteral("/fw.upf");
    // For the pairs case, the leading "a" uses one byte and each four-byte character needs a whole
    // pair, so (kPathBytes - 1) / 4 of them fit. Trailing spaces are trimmed, but tabs and inner
    // spaces are not.
    const Case cases[] = {
        {"a path longer than 256 bytes stays whole", longPath, longPath},
        {"letters beyond the limit", QString(kPathBytes + 40, QLatin1Char('a')),
         QString(kPathBytes, QLatin1Char('a'))},
        {"two-byte characters", QString(kPathBytes, QChar(0x00E9)), QString(kPathBytes / 2, QChar(0x00E9))},
        {"three-byte characters", QString(kPathBytes, QChar(0x7B80)), QString(kPathBytes / 3, QChar(0x7B80))},
        {"pairs are not split", U("a") + U("\xF0\x9F\x98\x80").repeated(kPathBytes / 4 + 10),
         U("a") + U("\xF0\x9F\x98\x80").repeated((kPathBytes - 1) / 4)},
        {"trailing blanks", QStringLiteral("word   "), QStringLiteral("word")},
        {"only blanks", QStringLiteral("   "), QString()},
        {"tabs stay", QStringLiteral("word\t"), QStringLiteral("word\t")},
        {"inner blanks stay", QStringLiteral(" a b"), QStringLiteral(" a b")},
        {"the limit exactly", QString(kPathBytes, QLatin1Char('b')), QString(kPathBytes, QLatin1Char('b'))},
        {"long with blanks", QString(kPathBytes + 40, QLatin1Char('c')) + QStringLiteral("  "),
         QString(kPathBytes, QLatin1Char('c'))},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        edit.setText(c.text);
        edit.setCursorPosition(0);
        Tool::LimitEditUtf8Length(&edit);
        EXPECT_EQ(edit.text(), c.expected) << c.name;
        // The caret stays at 0 only when nothing was changed, and otherwise moves to the end.
        EXPECT_EQ(edit.cursorPosition(), c.text == c.expected ? 0 : edit.text().size()) << c.name;
    }
}

TEST(ToolEditsTest, LimitEditAnsiLengthKeepsNineteenBytes)
{
    struct Case
    {
        const char* name;
        QString text;
        QString expected;
    };
    // 15 é take 30 bytes, and 19 bytes hold only 9 of them (18 bytes). Sixteen x plus a four-byte
    // pair make 20 bytes, so the whole pair goes.
    const Case cases[] = {
        {"25 letters", QString(25, QLatin1Char('m')), QString(19, QLatin1Char('m'))},
        {"19 letters", QString(19, QLatin1Char('m')), QString(19, QLatin1Char('m'))},
        {"two-byte characters", QString(15, QChar(0x00E9)), QString(9, QChar(0x00E9))},
        {"a pair is dropped whole", QString(16, QLatin1Char('x')) + U("\xF0\x9F\x98\x80"),
         QString(16, QLatin1Char('x'))},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        edit.setText(c.text);
        Tool::LimitEditAnsiLength(&edit);
        EXPECT_EQ(edit.text(), c.expected) << c.name;
    }

    // Pasted at once into an edit that limits itself on every change.
    QLineEdit edit;
    // Wired to every change, a paste of 25 letters is cut to 19 with the caret after them, and a
    // further keystroke is removed at once.
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit] { Tool::LimitEditAnsiLength(&edit); });
    edit.insert(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(edit.cursorPosition(), 19);
    QTest::keyClicks(&edit, QStringLiteral("Z"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
}

TEST(ToolEditsTest, CountCheckedTreeItems)
{
    QTreeWidget tree;
    int count = -1;
    // count is preset to -1 to prove the function writes 0 even when it returns false.
    EXPECT_FALSE(Tool::CountCheckedTreeItems(&tree, count));
    EXPECT_EQ(count, 0);
    // With a null tree only the false return is checked.
    EXPECT_FALSE(Tool::CountCheckedTreeItems(nullptr, count));

    auto* root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("tx.Device_list")});
    root->setCheckState(0, Qt::Checked);
    count = -1;
    EXPECT_FALSE(Tool::CountCheckedTreeItems(&tree, count));
    EXPECT_EQ(count, 0);

    // Only the two Checked devices count: Unchecked and PartiallyChecked do not.
    const Qt::CheckState states[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    for (Qt::CheckState state : states) {
        auto* device = new QTreeWidgetItem(root, QStringList{QStringLiteral("device")});
        device->setCheckState(0, state);
        auto* grandchild = new QTreeWidgetItem(device);
        grandchild->setCheckState(0, Qt::Checked); // below the devices: not counted
    }
    auto* second = new QTreeWidgetItem(&tree);
    (new QTreeWidgetItem(second))->setCheckState(0, Qt::Checked); // another top-level item: not counted
    EXPECT_TRUE(Tool::CountCheckedTreeItems(&tree, count));
    EXPECT_EQ(count, 2);

    // Ticking a box by hand is seen at once.
    tree.expandAll();
    // child(1) is the device created Unchecked, so ticking it raises the count from 2 to 3.
    QTreeWidgetItem* unticked = root->child(1);
    unticked->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Tool::CountCheckedTreeItems(&tree, count));
    EXPECT_EQ(count, 3);
}

} // namespace
