/*
 * Checks the IpAddressField helpers. Read parses text into a packed 32-bit address and says
 * whether it could. Dotted turns a value back into dotted text, and StoredText gives the plain
 * form kept for an input. Install filters keystrokes on a QLineEdit. The table test ties the
 * parsing helpers together, so each readable input goes through Read and Dotted and comes out as
 * its stored text.
 */
#include "IpAddressField.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(IpAddressField, ReadsWholeDottedAddressesAndStoresThemPlain)
{
    // Each row gives the text, whether Read accepts it, the packed value it must yield, and what
    // StoredText must return; blank or whitespace-only text is readable, with value 0 and empty
    // stored text.
    struct Case
    {
        const char* text;
        bool readable;
        std::uint32_t value;
        const char* stored;
    };
    const Case cases[] = {
        {"", true, 0, ""},
        {"  ", true, 0, ""},
        {"192.168.2.113", true, 0xC0A80271u, "192.168.2.113"},
        {"192.168.002.010", true, 0xC0A8020Au, "192.168.2.10"},
        {"255.255.255.255", true, 0xFFFFFFFFu, "255.255.255.255"},
        {"192.168.2", false, 0, ""},
        {"192.168.2.256", false, 0, ""},
        {"300.1.2.3", false, 0, ""},
        {"192.168.2.1.5", false, 0, ""},
        {"a.b.c.d", false, 0, ""},
        {"camera-in-the-hall", false, 0, ""},
        {"192.168..1", false, 0, ""},
        {"1234.1.1.1", false, 0, ""},
        {"1.2.3.2555", false, 0, ""},
        {"1.2.3.4.5", false, 0, ""},
        {"1.2.3.4.", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeded with 1, so a Read that accepted blank text without writing would fail against the
        // expected 0.
        std::uint32_t value = 1;
        EXPECT_EQ(IpAddressField::Read(QString::fromLatin1(c.text), value), c.readable);
        if (c.readable) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(IpAddressField::Dotted(value).toStdString(), *c.stored == '\0' ? "0.0.0.0" : c.stored);
        }
        EXPECT_EQ(IpAddressField::StoredText(QString::fromLatin1(c.text)), c.stored);
    }
}

TEST(IpAddressField, TypingKeepsDigitsAndDotsOnly)
{
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // What cannot become part of an address is refused key by key; digits and dots stay as typed,
    // also where they are no address, for Read to refuse: a fifth group or a fourth digit never
    // joins another group.
    const Case cases[] = {
        {"camera-in-the-hall", ""}, {"192.168.1", "192.168.1"},   {"300.1.2.3", "300.1.2.3"},
        {"1.2.3.4.5", "1.2.3.4.5"}, {"1.2.3.2555", "1.2.3.2555"}, {"1234", "1234"},
        {"10.0.0.1 ", "10.0.0.1"},  {"127..9.5", "127..9.5"},
    };
    for (const Case& c : cases) {
        // A fresh edit for each row, so no text from the previous row carries over into the next
        // check.
        QLineEdit edit;
        IpAddressField::Install(&edit);
        QTest::keyClicks(&edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

} // namespace
