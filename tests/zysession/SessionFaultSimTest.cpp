// Devices that answer badly: silence, broken frames, answers of the wrong object, cut short,
// with oversized fields or bodies. Each gives an error result within the time-out.

#include "CZYChnOSDCfg.h"
#include "CZYDeviceInfo.h"
#include "CZYPasswordRule.h"
#include "CZYUrl.h"
#include "DeviceSessionTable.h"
#include "MessageHandler.h"
#include "SimulatedDevice.h"
#include "SimulatorFixture.h"
#include "WaitUntil.h"
#include "ZYFieldWriter.h"
#include "wire/MessageTypes.h"
#include "wire/ZyMessageTypes.h"

#include <atomic>
#include <chrono>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
namespace wire = kestrel::wire;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class SilentDeviceTest : public SimulatorFixture
{
};

TEST_F(SilentDeviceTest, OpenAndCallsEndAfterTheTimeOut)
{
    const ZYHANDLE session = Open(kCameraIp);
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.faults.silent = true; });

    CZYDeviceInfo info;
    info.m_wChannelCount = 9;
    auto start = Clock::now();
    EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_ERR_TIMEOUT);
    double took = SecondsSince(start);
    EXPECT_GE(took, 4.9);
    EXPECT_LT(took, 6.0) << "never much longer than the time-out";
    EXPECT_EQ(info.m_wChannelCount, 9) << "the object keeps its values";

    // A login of its own: an open of the same login would share the standing link.
    start = Clock::now();
    ZYHANDLE other = 7;
    EXPECT_EQ(ZYDeviceOpen(&other, CZYUrl(Url(kCameraIp, "another")), 0, nullptr), ZY_ERR_TIMEOUT);
    took = SecondsSince(start);
    EXPECT_EQ(other, 0);
    EXPECT_GE(took, 4.9);
    EXPECT_LT(took, 6.0);

    // Once it speaks again, late answers to the timed-out request are skipped. The unanswered open
    // left the device away: a link that idled out meanwhile comes back in the background, and a
    // call fails at once until it has.
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.faults.silent = false; });
    EXPECT_TRUE(WaitUntil(
        [&] { return ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000) == ZY_OK; }, std::chrono::seconds(10)));
    EXPECT_EQ(info.m_wChannelCount, 1);
}

TEST_F(SilentDeviceTest, LateAnswersAreSkipped)
{
    const ZYHANDLE session = Open(kCameraIp);
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.faults.slowMs = 5600; });
    CZYDeviceInfo info;
    auto start = Clock::now();
    EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_ERR_TIMEOUT);
    EXPECT_LT(SecondsSince(start), 6.0);
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.faults.slowMs = 0; });

    // The answer to the device-info request comes first now; the password rule must not take it.
    CZYPasswordRule rule;
    EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_PASSWORD_RULE, nullptr, &rule, 5000), ZY_OK);
    EXPECT_EQ(rule.Serialize(), Device(0).zy.passwordRule.Serialize());
    EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_OK);
    EXPECT_EQ(info.m_wChannelCount, 1);
}

// Replaces the device's configuration answers with broken ones of a chosen shape.
class BrokenAnswers final : public kestrel::devsim::MessageHandler
{
public:
    enum class Shape
    {
        WrongType,
        Truncated,
        Garbage,
        OversizeText,
        NoBody,
        OversizeBody,
        Refused,
        Unknown,
    };
    std::atomic<Shape> shape{Shape::WrongType};
    std::atomic<int> requests{0}; // every control request that arrived

    std::vector<std::uint16_t> messageTypes() const override { return {wire::zy::Control}; }
    wire::Message handle(kestrel::devsim::SessionContext&, const wire::Message& request) override
    {
        ++requests;
        wire::Message response = request.makeResponse(wire::status::Ok);
        switch (shape.load()) {
        case Shape::WrongType:
            response.addBytes(wire::zy::TagBody, CZYPasswordRule().Serialize());
            break;
        case Shape::Truncated: {
            CZYChnOSDCfg osd;
            osd.SetOSDName("cut", 3);
            Bytes body = osd.Serialize();
            body.resize(body.size() - 3);
            response.addBytes(wire::zy::TagBody, body);
            break;
        }
        case Shape::Garbage:
            response.addBytes(wire::zy::TagBody, Bytes{0xde, 0xad, 0xbe, 0xef, 1, 2, 3});
            break;
        case Shape::OversizeText: {
            // A well-formed object whose name is far over its limit.
            ZYFieldWriter fields;
            fields.PutI32(1, 0);
            fields.PutText(6, std::string(5000, 'N'));
            Bytes body{'Z', 'C', 1, 0, ZY_OBJ_CHN_OSD_CFG};
            const Bytes& f = fields.Bytes();
            for (int i = 3; i >= 0; --i)
                body.push_back(static_cast<std::uint8_t>(f.size() >> (8 * i)));
            body.insert(body.end(), f.begin(), f.end());
            response.addBytes(wire::zy::TagBody, body);
            break;
        }
        case Shape::NoBody:
            break;
        case Shape::OversizeBody:
            response.addBytes(wire::zy::TagBody, Bytes(wire::zy::MaxBody + 4096, 0x5a));
            break;
        case Shape::Refused:
            return request.makeResponse(wire::status::Refused);
        case Shape::Unknown:
            return request.makeResponse(wire::status::UnknownMessage);
        }
        return response;
    }
};

class BrokenAnswersTest : public SimulatorFixture
{
protected:
    void BeforeStart(kestrel::devsim::Simulator& simulator) override { simulator.registerHandler(m_broken); }
    std::shared_ptr<BrokenAnswers> m_broken = std::make_shared<BrokenAnswers>();
};

TEST_F(BrokenAnswersTest, EachShapeGivesAnErrorAndLeavesTheObject)
{
    using Shape = BrokenAnswers::Shape;
    struct Case
    {
        Shape shape;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {Shape::WrongType, ZY_ERR_MALFORMED, "another object"},
        {Shape::Truncated, ZY_ERR_MALFORMED, "cut short"},
        {Shape::Garbage, ZY_ERR_MALFORMED, "not an object"},
        {Shape::OversizeText, ZY_ERR_MALFORMED, "a name over its limit"},
        {Shape::NoBody, ZY_ERR_MALFORMED, "no body"},
        {Shape::Refused, ZY_ERR_DEVICE, "refused"},
        {Shape::Unknown, ZY_ERR_UNSUPPORTED, "unknown"},
        {Shape::OversizeBody, ZY_ERR_CONNECT, "a body over the limit breaks the link"},
    };
    const ZYHANDLE session = Open(kCameraIp);
    const int logins = Device(0).loginCount;
    for (const Case& c : cases) {
        m_broken->shape = c.shape;
        CZYChnOSDCfg osd;
        osd.SetOSDName("mine", 4);
        const Bytes before = osd.Serialize();
        EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_OSD_CFG, nullptr, &osd, 5000), c.expected) << c.what;
        EXPECT_EQ(osd.Serialize(), before) << c.what;
    }
    // Each request went out once: the one whose answer broke the link was not sent again.
    EXPECT_EQ(m_broken->requests.load(), static_cast<int>(std::size(cases)));
    // The broken link is gone and a new one is made in the background; the next call reaches the
    // device on it.
    // The device counts the login before the session has taken the new link: both are waited for.
    const auto device = DeviceSessionTable::Instance().Find(session);
    ASSERT_TRUE(WaitUntil([&] { return Device(0).loginCount == logins + 1 && !device->Away(); },
                          std::chrono::seconds(5)));
    m_broken->shape = Shape::Refused;
    CZYPasswordRule rule;
    EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_PASSWORD_RULE, nullptr, &rule, 5000), ZY_ERR_DEVICE);
    EXPECT_EQ(m_broken->requests.load(), static_cast<int>(std::size(cases)) + 1);
    EXPECT_EQ(Device(0).loginCount, logins + 1);
}

class GarbageDeviceTest : public SimulatorFixture
{
protected:
    std::string ExtraFleet() const override { return "fault = garbage\n"; }
};

TEST_F(GarbageDeviceTest, BrokenFramesNeverOpenASession)
{
    for (int i = 0; i < 5; ++i) {
        ZYHANDLE session = 3;
        const auto start = Clock::now();
        EXPECT_EQ(ZYDeviceOpen(&session, CZYUrl(Url(kCameraIp)), 0, nullptr), ZY_ERR_CONNECT);
        EXPECT_EQ(session, 0);
        EXPECT_LT(SecondsSince(start), 6.0);
    }
}

} // namespace
