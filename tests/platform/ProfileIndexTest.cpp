/*
 * Tests ProfileIndex, which finds [section] headers in a profile text and locates a key's line
 * inside a section, and ProfileLines, which walks the lines of a byte range. The index scans the
 * text only as far as a lookup needs, and it keeps the headers it has seen, so headersFound() and
 * complete() show how far scanning has gone. Section names match without regard to case, a
 * repeated section resolves to its first occurrence, and Newline() reports the text's first line
 * end.
 */
#include "ProfileIndex.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace {

// The text of [section] key's line in the index's text, or "(none)".
std::string EntryText(ProfileIndex& index, std::string_view section, std::string_view key)
{
    // Each step yields nothing when the one before it failed, so a missing section and a missing
    // key both give "(none)".
    const auto range = index.FindSection(section);
    const auto line = range ? index.FindKey(*range, key) : std::nullopt;
    // The line spans start to end without its line end, so "a=1\n" gives "a=1".
    return line ? std::string(index.text().substr(line->start, line->end - line->start)) : "(none)";
}

TEST(ProfileIndexTest, AFoundSectionScansOnlyToTheHeaderAfterIt)
{
    // The values "[x]" are not headers, because their bracket follows text on the line. Only [A],
    // [B], [FILLER] and [C] count, and [C] lies after 1000 filler lines.
    std::string text = "[A]\na=1\n[B]\nb=2\n[FILLER]\n";
    for (int i = 0; i < 1000; ++i)
        text += "k" + std::to_string(i) + "=[x]\n";
    text += "[C]\nc=3\n";
    ProfileIndex index(text);

    EXPECT_EQ(EntryText(index, "a", "A"), "a=1");
    // Looking up "a" finds [A] and then [B], which closes A's range. That makes 2 headers, and the
    // scan stops there.
    EXPECT_EQ(index.headersFound(), 2u);
    EXPECT_FALSE(index.complete());
    // Found headers are remembered: a lookup of one of them scans no further than before.
    EXPECT_EQ(EntryText(index, "B", "b"), "b=2");
    // B's range ends at [FILLER], the third header.
    EXPECT_EQ(index.headersFound(), 3u);
    EXPECT_EQ(EntryText(index, "A", "a"), "a=1");
    EXPECT_EQ(index.headersFound(), 3u);
    EXPECT_FALSE(index.complete());

    // A missing section scans to the end, after which nothing is scanned again.
    EXPECT_FALSE(index.FindSection("MISSING"));
    EXPECT_TRUE(index.complete());
    EXPECT_EQ(index.headersFound(), 4u);
    EXPECT_EQ(EntryText(index, "C", "c"), "c=3");
    EXPECT_EQ(EntryText(index, "FILLER", "k999"), "k999=[x]");
    EXPECT_FALSE(index.FindSection("MISSING"));
    // Once complete, a repeated miss finds no new headers.
    EXPECT_EQ(index.headersFound(), 4u);
}

TEST(ProfileIndexTest, ASectionThatAppearsTwiceIsItsFirstOccurrence)
{
    // [S] and [s] name one section. Only the first occurrence counts, so "only", which sits under
    // [s], is not found.
    const std::string text = "[S]\nk=1\n[T]\nt=1\n[s]\nk=2\nonly=second\n";
    // Whichever section is asked for first, and however far the scan has gone.
    for (const bool secondScannedFirst : {false, true}) {
        ProfileIndex index(text);
        if (secondScannedFirst) {
            // Scanning to the end first means [s] is already known before S is asked for.
            EXPECT_FALSE(index.FindSection("MISSING"));
        }
        const auto range = index.FindSection("S");
        ASSERT_TRUE(range);
        // The range runs from the '[' of its header to the start of the next header, here [T].
        EXPECT_EQ(text.substr(range->header, range->end - range->header), "[S]\nk=1\n");
        EXPECT_EQ(EntryText(index, "s", "k"), "k=1");
        EXPECT_EQ(EntryText(index, "S", "only"), "(none)");
    }
}

TEST(ProfileIndexTest, AHeaderIsALineWhoseFirstNonBlankIsABracket)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string section;
        std::string firstLine; // the section's first line, or "(none)" when there is no such section
    };
    // The cases show that blanks around the name and text after ']' are ignored, a missing ']'
    // still gives a header, and "[ ]" names the empty section.
    const Case cases[] = {
        {"first line", "[A]\nk=1\n", "A", "k=1"},
        {"after a byte order mark", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k=1"},
        {"blanks before and after", "x=0\n \t[ A ] tail\nk=1\n", "a", "k=1"},
        {"no closing bracket", "[A\nk=1\n", "A", "k=1"},
        {"a bracket inside a line", "x=[A]\n[B]\nk=1\n", "A", "(none)"},
        {"a bracket after text on its line", "x [A]\nk=1\n", "A", "(none)"},
        {"a bracket after blanks that follow text", "x  [A]\nk=1\n", "A", "(none)"},
        {"lone CR line ends", "x=0\r[A]\rk=1\r", "A", "k=1"},
        {"CR CR LF line ends", "x=0\r\r\n[A]\r\r\nk=1\r\r\n", "A", "k=1"},
        {"header at the end without a line end", "x=0\n[A]", "A", "(end)"},
        {"empty name", "[ ]\nk=1\n", "", "k=1"},
    };
    for (const Case& c : cases) {
        ProfileIndex index(c.text);
        const auto range = index.FindSection(c.section);
        std::string firstLine = "(none)";
        if (range) {
            ProfileLines lines(c.text, range->body, range->end);
            ProfileLine line{};
            // "(end)" marks a section that exists but has no lines.
            firstLine = lines.Next(line) ? c.text.substr(line.start, line.end - line.start) : "(end)";
        }
        EXPECT_EQ(firstLine, c.firstLine) << c.name;
    }
}

TEST(ProfileIndexTest, NewLinesTakeTheTextsFirstLineEnd)
{
    const struct
    {
        std::string text;
        std::string newline;
    } cases[] = {{"[A]\r\nk=1\n", "\r\n"},       {"[A]\nk=1\r\n", "\n"}, {"[A]\rk=1", "\r"},
                 {"[A]\r\r\nk=1\r\r\n", "\r\n"}, {"[A]", "\n"},          {"", "\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileIndex(c.text).Newline(), c.newline) << c.text;
    }
}

TEST(ProfileLinesTest, WalksTheLinesOfARangeOnly)
{
    // CRLF, lone CR and CR CR LF each end one line. "\n\n" leaves an empty line, and the last line
    // "e" needs no line end.
    const std::string text = "a\r\nb\rc\r\r\nd\n\ne";
    ProfileLines lines(text, 0, text.size());
    std::vector<std::string> seen;
    for (ProfileLine line{}; lines.Next(line);)
        seen.push_back(text.substr(line.start, line.end - line.start));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));

    // From the start of "b" to the start of "d".
    ProfileLines middle(text, 3, 9);
    seen.clear();
    for (ProfileLine line{}; middle.Next(line);)
        seen.push_back(text.substr(line.start, line.end - line.start));
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "c"}));
}

} // namespace
