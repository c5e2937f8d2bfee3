/*
 * Tests the bandwidth query of a CGI config handle against a fake recorder that is put in through
 * the transport factory. SetUp installs a factory that counts each link the library asks for and
 * records the path and password it was given. It then either fails with connectResult or hands
 * back a FakeWeb that answers from the shared WebState. Tests steer the answers and read the
 * counters through that one WebState. TearDown clears the factory so no later test reaches the
 * fake.
 */
#include "DeviceTransport.h"
#include "ZYFieldWriter.h"
#include "ZYNetCGI.h"
#include "ZYWireCommands.h"

#include "WaitUntil.h"
#include "wire/RetryPause.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A recorder's web interface that answers the bandwidth query with a prepared body. Links are
// also made again on the library's own threads: what they touch is atomic or guarded.
struct WebState
{
    // Plain fields set by the test between queries: every bandwidth request gets a copy of answer
    // and returns result with it.
    std::vector<std::uint8_t> answer;
    int result = ZY_OK;
    // Any value but ZY_OK makes the factory return it at once, with no transport made.
    std::atomic<int> connectResult{ZY_OK}; // what the login of a new link gets
    // Counted before connectResult is checked, so refused and failed logins are counted too.
    std::atomic<int> connects{0};
    // Raised in the FakeWeb destructor, so it counts links that were destroyed.
    std::atomic<int> linksClosed{0};
    // Counts every request of any command, not only bandwidth queries.
    int requests = 0;
    std::mutex mutex; // guards the last address
    std::string lastPath;
    std::string lastPassword;
};

class FakeWeb final : public DeviceTransport
{
public:
    explicit FakeWeb(std::shared_ptr<WebState> state) : m_state(std::move(state)) {}
    ~FakeWeb() override { ++m_state->linksClosed; }
    int Request(std::uint32_t command, const std::vector<std::uint8_t>&, std::vector<std::uint8_t>& answer,
                int) override
    {
        ++m_state->requests;
        // Any other command is unsupported, so the bandwidth query is the only one that can
        // succeed on this link.
        if (command != zywire::kBandwidth)
            return ZY_ERR_UNSUPPORTED;
        answer = m_state->answer;
        return m_state->result;
    }

private:
    std::shared_ptr<WebState> m_state;
};

// Numbers the fields from 1 in order; {"a", "b"} gives field 1 "a" and field 2 "b", the shape the
// bandwidth answer is read in.
std::vector<std::uint8_t> Texts(const std::vector<std::string>& texts)
{
    ZYFieldWriter writer;
    for (std::size_t i = 0; i < texts.size(); ++i)
        writer.PutText(static_cast<std::uint16_t>(i + 1), texts[i]);
    return writer.Bytes();
}

class BandwidthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_state = std::make_shared<WebState>();
        auto state = m_state;
        ZYSetDeviceTransportFactory(
            [state](const CZYUrl& url, int, kestrel::wire::LoginInitiative, std::unique_ptr<DeviceTransport>& transport) {
                ++state->connects;
                {
                    std::lock_guard lock(state->mutex);
                    state->lastPath = url.GetPath();
                    state->lastPassword = url.GetPassword();
                }
                // The address is recorded before the result is chosen, so a refused login still
                // leaves its path and password to check.
                if (const int result = state->connectResult; result != ZY_OK)
                    return result;
                transport = std::make_unique<FakeWeb>(state);
                return static_cast<int>(ZY_OK);
            });
    }
    void TearDown() override { ZYSetDeviceTransportFactory({}); }

    std::shared_ptr<WebState> m_state;
};

TEST_F(BandwidthTest, FourTextsAreDelivered)
{
    ZYHANDLE handle = 0;
    // The test expects the doubled @ in the password to reach the transport as one @, and the path
    // without its leading slash.
    ASSERT_EQ(ZYCGIConfigCreate(&handle, "zoxa://admin:a@@b@127.0.0.9:80/vrncgi/passwordencryption"), ZY_OK);
    ASSERT_NE(handle, 0);
    // Creating a handle makes no link; the first query does.
    EXPECT_EQ(m_state->connects, 0) << "created without reaching the device";
    m_state->answer = Texts({"12.5Mbps", "3.1Mbps", "64Mbps", "123456789012345"});
    // Four buffers of 16 chars: "123456789012345" has 15, the longest text that fits with its
    // terminator.
    char texts[4][16];
    ASSERT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), ZY_OK);
    EXPECT_STREQ(texts[0], "12.5Mbps");
    EXPECT_STREQ(texts[1], "3.1Mbps");
    EXPECT_STREQ(texts[2], "64Mbps");
    EXPECT_STREQ(texts[3], "123456789012345");
    {
        std::lock_guard lock(m_state->mutex);
        EXPECT_EQ(m_state->lastPath, "vrncgi/passwordencryption");
        EXPECT_EQ(m_state->lastPassword, "a@b");
    }
    ASSERT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), ZY_OK);
    // The second query reuses the link, so the factory still has been called only once.
    EXPECT_EQ(m_state->connects, 1) << "the link is kept";
}

TEST_F(BandwidthTest, BadAnswersLeaveTheTextsAlone)
{
    ZYHANDLE handle = 0;
    ASSERT_EQ(ZYCGIConfigCreate(&handle, "zoxa://admin@127.0.0.9:80/vrncgi/passwordencryption"), ZY_OK);
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> answer;
        int result;
    };
    const Case cases[] = {
        {"one text too long", Texts({"1", "2", "3", "1234567890123456"}), ZY_OK},
        {"a text missing", Texts({"1", "2", "3"}), ZY_OK},
        {"garbage", {1, 2, 3}, ZY_OK},
        {"number in place of text",
         [] {
             ZYFieldWriter w;
             w.PutU32(1, 5);
             return w.Bytes();
         }(),
         ZY_OK},
        {"refused", Texts({"1", "2", "3", "4"}), ZY_ERR_DEVICE},
        {"silent", {}, ZY_ERR_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state->answer = c.answer;
        m_state->result = c.result;
        char texts[4][16];
        // Filled with 'q' so any write on a failed query shows; only the first char of each text
        // is checked.
        std::memset(texts, 'q', sizeof texts);
        EXPECT_NE(ZYCGIConfigGetBandwidth(handle, &texts), ZY_OK);
        for (const auto& text : texts)
            EXPECT_EQ(text[0], 'q');
    }
    // A recorder that let one query time out keeps its link: the next query goes out on it.
    m_state->result = ZY_OK;
    m_state->answer = Texts({"1", "2", "3", "4"});
    char texts[4][16];
    EXPECT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), ZY_OK);
    EXPECT_EQ(m_state->connects, 1);
}

TEST_F(BandwidthTest, AnAwayRecorderIsLookedForInTheBackgroundAndARefusedLoginNeverAgain)
{
    // A page polls every second on the window's thread: a recorder that cannot be reached or is
    // busy must not hold it, and one that locks its user after a few wrong passwords must see the
    // refused one once, not once a poll.
    struct Case
    {
        const char* what;
        int loginResult;
        bool foundAgain; // the background makes the link once the recorder takes the login
    };
    const Case cases[] = {
        {"unreachable", ZY_ERR_CONNECT, true},
        {"busy", ZY_ERR_BUSY, true},
        {"silent", ZY_ERR_TIMEOUT, true},
        {"refused", ZY_ERR_LOGIN, false},
    };
    // Gives each case its own password in its URL, pw1 to pw4.
    int handleNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZYHANDLE handle = 0;
        const std::string url = "zoxa://admin:pw" + std::to_string(++handleNumber) + "@127.0.0.9:80/";
        ASSERT_EQ(ZYCGIConfigCreate(&handle, url.c_str()), ZY_OK);
        m_state->connectResult = c.loginResult;
        m_state->answer = Texts({"1", "2", "3", "4"});
        const int before = m_state->connects;
        char texts[4][16];
        // Five polls on one handle each return the login result, yet only the first reaches the
        // factory.
        for (int poll = 0; poll < 5; ++poll)
            EXPECT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), c.loginResult) << "poll " << poll;
        EXPECT_EQ(m_state->connects, before + 1) << "only the first query logged in; the others failed at once";

        m_state->connectResult = ZY_OK;
        if (c.foundAgain) {
            EXPECT_TRUE(WaitUntil([&] { return ZYCGIConfigGetBandwidth(handle, &texts) == ZY_OK; }, 10s));
        } else {
            // Waits two of the first retry pauses with logins now accepted, and the refused
            // password must still not be sent again.
            std::this_thread::sleep_for(kestrel::wire::RetryPause::kFirst * 2);
            EXPECT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), ZY_ERR_LOGIN);
            EXPECT_EQ(m_state->connects, before + 1) << "the refused password went out again";
        }
        ZYCGIConfigDestroy(handle);
    }
}

TEST_F(BandwidthTest, ReleasingAHandleEndsItsLink)
{
    ZYHANDLE handle = 0;
    ASSERT_EQ(ZYCGIConfigCreate(&handle, "zoxa://admin@127.0.0.9:80/"), ZY_OK);
    m_state->answer = Texts({"1", "2", "3", "4"});
    char texts[4][16];
    ASSERT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), ZY_OK);
    EXPECT_EQ(m_state->linksClosed, 0);
    EXPECT_EQ(ZYCGIConfigDestroy(handle), ZY_OK);
    EXPECT_EQ(m_state->linksClosed, 1);
    EXPECT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZYCGIConfigDestroy(handle), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZYCGIConfigDestroy(0), ZY_ERR_INVALID_HANDLE);
}

TEST_F(BandwidthTest, HandlesAndAddresses)
{
    // Preset to 9 so the check below shows that a failed create writes 0.
    ZYHANDLE handle = 9;
    EXPECT_EQ(ZYCGIConfigCreate(&handle, "http://127.0.0.9/"), ZY_ERR_INVALID_URL);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(ZYCGIConfigCreate(&handle, nullptr), ZY_ERR_INVALID_URL);
    EXPECT_EQ(ZYCGIConfigCreate(nullptr, "zoxa://a@127.0.0.9:80/"), ZY_ERR_INVALID_PARAM);
    char texts[4][16];
    EXPECT_EQ(ZYCGIConfigGetBandwidth(0, &texts), ZY_ERR_INVALID_HANDLE);
    ASSERT_EQ(ZYCGIConfigCreate(&handle, "zoxa://a@127.0.0.9:80/"), ZY_OK);
    EXPECT_EQ(ZYCGIConfigGetBandwidth(handle, nullptr), ZY_ERR_INVALID_PARAM);
    // With no factory installed, the query on this handle gives ZY_ERR_CONNECT.
    ZYSetDeviceTransportFactory({});
    EXPECT_EQ(ZYCGIConfigGetBandwidth(handle, &texts), ZY_ERR_CONNECT);
}

} // namespace
