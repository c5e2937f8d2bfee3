#include "CZYUrl.h"

#include "CZYString.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace {

// The two forms as the callers format them.
std::string FormatLive(const std::string& user, const std::string& password, const std::string& host,
                       int port, int stream)
{
    char buffer[512];
    if (password.empty())
        std::snprintf(buffer, sizeof buffer, "zoxa://%s@%s:%d/mode=real&idc=1&ids=%d", user.c_str(),
                      host.c_str(), port, stream);
    else
        std::snprintf(buffer, sizeof buffer, "zoxa://%s:%s@%s:%d/mode=real&idc=1&ids=%d", user.c_str(),
                      CZYUrl::EscapePassword(password).c_str(), host.c_str(), port, stream);
    return buffer;
}

struct RoundTripCase
{
    const char* password;
};

class CZYUrlPasswordRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(CZYUrlPasswordRoundTrip, PasswordComesBackExactly)
{
    const std::string password = GetParam().password;
    for (const std::string& text : {FormatLive("admin", password, "127.0.0.5", 34567, 2),
                                    CZYUrl::Compose("admin", password, "127.0.0.5", 34567, "")}) {
        SCOPED_TRACE(text);
        CZYUrl url(text);
        ASSERT_TRUE(url.IsValid());
        EXPECT_EQ(url.GetUser(), "admin");
        EXPECT_EQ(url.GetPassword(), password);
        EXPECT_EQ(url.GetHost(), "127.0.0.5");
        EXPECT_EQ(url.GetPort(), 34567);
        EXPECT_EQ(url.GetUrl(), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Passwords, CZYUrlPasswordRoundTrip,
                         ::testing::Values(RoundTripCase{""}, RoundTripCase{"12345"}, RoundTripCase{"@"},
                                           RoundTripCase{"@@"}, RoundTripCase{"@@@"}, RoundTripCase{"a@b"},
                                           RoundTripCase{"@start"}, RoundTripCase{"end@"},
                                           RoundTripCase{"a:b:c"}, RoundTripCase{":"}, RoundTripCase{"/"},
                                           RoundTripCase{"p/a/t/h"}, RoundTripCase{"@:/@:/"},
                                           RoundTripCase{"x@@y::z//"}, RoundTripCase{"mode=real&ids=9"},
                                           RoundTripCase{"密码@1"}));

TEST(CZYUrl, EscapeDoublesEveryAt)
{
    EXPECT_EQ(CZYUrl::EscapePassword("a@b@@c"), "a@@b@@@@c");
    EXPECT_EQ(CZYUrl::EscapePassword(""), "");
    EXPECT_EQ(CZYUrl::Compose("admin", "p@ss", "10.0.0.1", 80, ""), "zoxa://admin:p@@ss@10.0.0.1:80/");
    EXPECT_EQ(CZYUrl::Compose("admin", "", "10.0.0.1", 80, "vrncgi/passwordencryption"),
              "zoxa://admin@10.0.0.1:80/vrncgi/passwordencryption");
}

TEST(CZYUrl, LiveViewParameters)
{
    CZYUrl url(FormatLive("admin", "", "192.168.1.10", 5050, 2));
    ASSERT_TRUE(url.IsValid());
    EXPECT_EQ(url.GetPassword(), "");
    EXPECT_TRUE(url.IsLiveView());
    EXPECT_EQ(url.GetStreamId(), 2);
    EXPECT_EQ(url.GetParam("idc"), "1");
    EXPECT_EQ(url.GetParam("nope"), "");
    EXPECT_EQ(url.GetPath(), "mode=real&idc=1&ids=2");

    CZYUrl session("zoxa://admin:x@1.2.3.4:80/");
    ASSERT_TRUE(session.IsValid());
    EXPECT_FALSE(session.IsLiveView());
    EXPECT_EQ(session.GetStreamId(), 1);
    EXPECT_EQ(session.GetPath(), "");
}

TEST(CZYUrl, MalformedAddressesAreRejected)
{
    const char* cases[] = {
        "",
        "http://admin@1.2.3.4:80/",
        "zoxa://admin",
        "zoxa://admin:pass",       // password never closed
        "zoxa://admin:pa@@ss",     // only an escaped "@"
        "zoxa://admin@1.2.3.4/",   // no port
        "zoxa://admin@1.2.3.4:/",  // empty port
        "zoxa://admin@1.2.3.4:0/", // port out of range
        "zoxa://admin@1.2.3.4:65536/",
        "zoxa://admin@1.2.3.4:12a/",
        "zoxa://admin@:80/", // no host
        "zoxa://admin@1.2.3.4:999999999999999999/",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        CZYUrl url(text);
        EXPECT_FALSE(url.IsValid());
        EXPECT_EQ(url.GetUrl(), text);
        EXPECT_EQ(url.GetPort(), 0);
    }
}

TEST(CZYUrl, ReassignmentResetsParts)
{
    CZYUrl url("zoxa://admin:secret@1.2.3.4:80/");
    ASSERT_TRUE(url.IsValid());
    url = std::string_view("garbage");
    EXPECT_FALSE(url.IsValid());
    EXPECT_EQ(url.GetPassword(), "");
    EXPECT_EQ(url.GetHost(), "");
    CZYUrl empty;
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CZYString, CloneCopiesBytes)
{
    const char raw[] = {'a', '\0', 'b'};
    CZYString text(raw, sizeof raw);
    CZYString copy = text.Clone();
    EXPECT_EQ(copy.length(), 3u);
    EXPECT_EQ(copy, text);
    EXPECT_EQ(CZYString(nullptr, 5).length(), 0u);
}

} // namespace
