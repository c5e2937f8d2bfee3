// The rules every device connection of the process follows, below the libraries: what a login's
// answer means, the record of refused credentials and the turns of the program's logins, the
// growing pause of a reconnect, the background workers, the descriptor reserve, and a connection
// that can be stopped while its handshake is under way.

#include "OpenDescriptors.h"
#include "TcpActiveOpens.h"
#include "UnansweringAddress.h"
#include "WaitUntil.h"
#include "wire/DescriptorCount.h"
#include "wire/DescriptorReserve.h"
#include "wire/DeviceLogin.h"
#include "wire/LoginGate.h"
#include "wire/MessageTypes.h"
#include "wire/RecoveryWorkers.h"
#include "wire/RetryPause.h"
#include "wire/Sha256.h"

#include <arpa/inet.h>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <vector>

namespace {

using namespace kestrel::wire;
using namespace std::chrono_literals;

std::string Hex(const Sha256::Digest& digest)
{
    std::string text;
    for (const std::uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

TEST(Sha256, StandardVectors)
{
    struct Case
    {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Sha256::of(c.input)), c.digest) << c.input.size() << " bytes";
    // Fed in pieces that straddle the 64-byte blocks, the digest is the same.
    Sha256 pieces;
    const std::string text(200, 'q');
    for (std::size_t at = 0; at < text.size(); at += 7)
        pieces.update(std::string_view(text).substr(at, 7));
    EXPECT_EQ(pieces.finish(), Sha256::of(text));
}

TEST(LoginOutcome, OnlyAWrongPasswordOrUserIsARefusal)
{
    struct Case
    {
        std::int32_t status;
        LoginOutcome outcome;
        bool endsRetries;
    };
    const Case cases[] = {
        {0, LoginOutcome::Accepted, false}, {1, LoginOutcome::Refused, true},
        {2, LoginOutcome::Refused, true},   {4, LoginOutcome::Passing, false},
        {5, LoginOutcome::Barred, true},    {6, LoginOutcome::Barred, true},
        {7, LoginOutcome::Passing, false},  {22, LoginOutcome::Passing, false},
        {99, LoginOutcome::Passing, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcomeOfLoginStatus(c.status), c.outcome) << c.status;
        EXPECT_EQ(endsRetries(outcomeOfLoginStatus(c.status)), c.endsRetries) << c.status;
    }
    EXPECT_TRUE(endsRetries(LoginOutcome::Withheld));
    for (const LoginOutcome passing : {LoginOutcome::Unreachable, LoginOutcome::Silent, LoginOutcome::Broken,
                                       LoginOutcome::ConnectionLimit, LoginOutcome::Deferred})
        EXPECT_FALSE(endsRetries(passing));
}

class LoginGateTest : public ::testing::Test
{
protected:
    void SetUp() override { Gate().forgetAll(); }
    void TearDown() override { Gate().forgetAll(); }
    static LoginGate& Gate() { return LoginGate::instance(); }
    // Without a wait: what the gate answers at once.
    static LoginGate::Turn Program(const char* host, const char* user, const char* password)
    {
        return Gate().take(host, user, password, LoginInitiative::Program);
    }
    static LoginGate::Turn Background(const char* host, const char* user, const char* password)
    {
        return Gate().take(host, user, password, LoginInitiative::Background);
    }
    static LoginGate::Turn User(const char* host, const char* user, const char* password)
    {
        return Gate().take(host, user, password, LoginInitiative::User);
    }
    static LoginGate::Turn ProgramWaiting(const char* host, const char* password,
                                          std::chrono::milliseconds wait,
                                          const std::atomic<bool>* stop = nullptr)
    {
        return Gate().take(host, "admin", password, LoginInitiative::Program,
                           LoginGate::Clock::now() + wait, stop);
    }
};

TEST_F(LoginGateTest, TheProgramNeverOffersWhatADeviceRefusedAndTheUserAlwaysMay)
{
    Program("127.0.0.5", "admin", "old").settle(LoginOutcome::Refused, kestrel::wire::status::WrongPassword);
    EXPECT_EQ(Gate().refusal("127.0.0.5", "admin", "old"), kestrel::wire::status::WrongPassword);
    const LoginGate::Turn withheld = Program("127.0.0.5", "admin", "old");
    EXPECT_FALSE(withheld);
    EXPECT_EQ(withheld.refusal(), LoginOutcome::Withheld);
    // Only those credentials: another password, user or device is offered.
    EXPECT_TRUE(Program("127.0.0.5", "admin", "new"));
    EXPECT_TRUE(Program("127.0.0.5", "guest", "old"));
    EXPECT_TRUE(Program("127.0.0.6", "admin", "old"));

    // A user's action offers them again; what the device answers then stands.
    LoginGate::Turn user = User("127.0.0.5", "admin", "old");
    ASSERT_TRUE(user);
    user.settle(LoginOutcome::Accepted);
    EXPECT_FALSE(Gate().refused("127.0.0.5", "admin", "old"));
    EXPECT_TRUE(Program("127.0.0.5", "admin", "old"));

    // Locked and blacklisted stop the program too, and say which; busy and a lost connection say
    // nothing of the credentials.
    Program("127.0.0.7", "admin", "pw").settle(LoginOutcome::Barred, kestrel::wire::status::UserLocked);
    EXPECT_FALSE(Program("127.0.0.7", "admin", "pw"));
    EXPECT_EQ(Gate().refusal("127.0.0.7", "admin", "pw"), kestrel::wire::status::UserLocked);
    for (const LoginOutcome passing : {LoginOutcome::Passing, LoginOutcome::Unreachable, LoginOutcome::Silent})
        Background("127.0.0.8", "admin", "pw").settle(passing);
    EXPECT_FALSE(Gate().refused("127.0.0.8", "admin", "pw"));
    EXPECT_EQ(Gate().refusedCount(), 1u) << "the accepted login cleared the first";
}

TEST_F(LoginGateTest, ADeviceTheLastLoginCouldNotReachIsAwayUntilALoginReachesIt)
{
    for (const LoginOutcome lost : {LoginOutcome::Unreachable, LoginOutcome::Silent, LoginOutcome::Broken}) {
        Gate().forgetAll();
        Program("127.0.0.5", "admin", "pw").settle(lost);
        EXPECT_TRUE(Gate().away("127.0.0.5"));
        // A caller's thread is not held for it, whoever's login it would be; the background and
        // the user still reach it.
        EXPECT_EQ(Program("127.0.0.5", "guest", "other").refusal(), LoginOutcome::Away);
        EXPECT_TRUE(Program("127.0.0.6", "admin", "pw")) << "another device";
        EXPECT_TRUE(User("127.0.0.5", "admin", "pw"));
        LoginGate::Turn background = Background("127.0.0.5", "admin", "pw");
        ASSERT_TRUE(background);
        background.settle(LoginOutcome::Passing);
        EXPECT_FALSE(Gate().away("127.0.0.5")) << "a device that answers is back, busy or not";
        EXPECT_TRUE(Program("127.0.0.5", "admin", "pw"));
    }
    // While the background makes a lost link again, the device is away for the callers too: they
    // do not wait behind a login that may wait out a silent device.
    const LoginGate::Turn background = Background("127.0.0.9", "admin", "pw");
    ASSERT_TRUE(background);
    EXPECT_EQ(ProgramWaiting("127.0.0.9", "pw", 30s).refusal(), LoginOutcome::Away);
}

TEST_F(LoginGateTest, AProgramLoginWaitsOnlyForAnotherOfTheSameDeviceAndUser)
{
    {
        const LoginGate::Turn user = User("127.0.0.5", "admin", "pw");
        // Given no time to wait, it is deferred.
        EXPECT_EQ(Program("127.0.0.5", "admin", "pw").refusal(), LoginOutcome::Deferred);
        EXPECT_EQ(Program("127.0.0.5", "admin", "other").refusal(), LoginOutcome::Deferred);
        EXPECT_TRUE(Program("127.0.0.5", "guest", "pw"));
        EXPECT_TRUE(Program("127.0.0.6", "admin", "pw")) << "another device";
        EXPECT_TRUE(User("127.0.0.5", "admin", "pw")) << "a user's action never waits for the program";
    }
    EXPECT_TRUE(Program("127.0.0.5", "admin", "pw")) << "the turn ended with its holder";
}

TEST_F(LoginGateTest, AWaitingProgramLoginGoesOnOnceTheOtherEndsUnlessItWasRefused)
{
    struct Case
    {
        const char* name;
        std::optional<LoginOutcome> other; // what the device answered the other login; none: no answer
        bool sent;
    };
    const Case cases[] = {
        {"accepted", LoginOutcome::Accepted, true},
        {"busy", LoginOutcome::Passing, true},
        {"no answer", std::nullopt, true},
        {"refused", LoginOutcome::Refused, false},
    };
    for (const Case& c : cases) {
        Gate().forgetAll();
        LoginGate::Turn other = User("127.0.0.5", "admin", "pw");
        std::atomic<bool> ended{false};
        std::thread holder([&] {
            std::this_thread::sleep_for(200ms);
            ended = true;
            if (c.other)
                other.settle(*c.other);
            else
                other = LoginGate::Turn();
        });
        const LoginGate::Turn turn = ProgramWaiting("127.0.0.5", "pw", 30s);
        EXPECT_TRUE(ended) << c.name << ": went before the other login ended";
        EXPECT_EQ(static_cast<bool>(turn), c.sent) << c.name;
        if (!c.sent) {
            EXPECT_EQ(turn.refusal(), LoginOutcome::Withheld) << c.name;
        }
        holder.join();
    }

    // The wait ends with the caller's time, or when its stop flag is set.
    Gate().forgetAll();
    const LoginGate::Turn held = User("127.0.0.5", "admin", "pw");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProgramWaiting("127.0.0.5", "pw", 300ms).refusal(), LoginOutcome::Deferred);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    const std::atomic<bool> stop{true};
    EXPECT_EQ(ProgramWaiting("127.0.0.5", "pw", 30s, &stop).refusal(), LoginOutcome::Deferred);
}

TEST_F(LoginGateTest, PartsTryingAtOnceSendARefusedPasswordOnceBetweenThem)
{
    // Eight parts of the program that poll one device all try to log in again at the same moment,
    // each waiting for the others' logins; the one that goes out is refused.
    for (int round = 0; round < 20; ++round) {
        Gate().forgetAll();
        constexpr int kParts = 8;
        std::barrier start(kParts);
        std::atomic<int> sent{0};
        std::vector<std::thread> parts;
        for (int i = 0; i < kParts; ++i) {
            parts.emplace_back([&] {
                start.arrive_and_wait();
                for (int attempt = 0; attempt < 3; ++attempt) {
                    LoginGate::Turn turn = ProgramWaiting("127.0.0.9", "changed-meanwhile", 30s);
                    if (turn) {
                        ++sent;
                        turn.settle(LoginOutcome::Refused);
                    }
                }
            });
        }
        for (auto& part : parts)
            part.join();
        EXPECT_EQ(sent.load(), 1) << "round " << round;
    }
}

TEST(RetryPause, GrowsFromASecondToFiveAndStartsAgainWhenReset)
{
    RetryPause pause;
    const std::chrono::milliseconds expected[] = {1000ms, 2000ms, 4000ms, 5000ms, 5000ms};
    for (const auto step : expected)
        EXPECT_EQ(pause.next(), step);
    pause.reset();
    EXPECT_EQ(pause.next(), 1000ms);
}

class RecordedTask final : public RecoveryWorkers::Task
{
public:
    RecordedTask(std::mutex& mutex, std::vector<int>& order, int id) : m_mutex(mutex), m_order(order), m_id(id) {}
    void recover() override
    {
        std::lock_guard lock(m_mutex);
        m_order.push_back(m_id);
    }

private:
    std::mutex& m_mutex;
    std::vector<int>& m_order;
    int m_id;
};

TEST(RecoveryWorkers, RunTasksAtTheirTimeAndNeverOneThatIsGone)
{
    std::mutex mutex;
    std::vector<int> order;
    auto late = std::make_shared<RecordedTask>(mutex, order, 2);
    auto early = std::make_shared<RecordedTask>(mutex, order, 1);
    auto gone = std::make_shared<RecordedTask>(mutex, order, 3);
    RecoveryWorkers::instance().schedule(late, 300ms);
    RecoveryWorkers::instance().schedule(early, 50ms);
    RecoveryWorkers::instance().schedule(gone, 100ms);
    gone.reset();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(mutex);
        return order.size() == 2;
    }, 5s));
    std::this_thread::sleep_for(200ms);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(DescriptorReserve, KeepsItsReserveFreeAndAFullDescriptorTableIsNoRoom)
{
    // A count is used again for a moment; descriptors opened elsewhere show after it.
    const auto recounted = [] { std::this_thread::sleep_for(DescriptorReserve::kCountKept + 10ms); };
    // Room for three connections beside the reserve.
    const long soft = CountOpenDescriptors().open + DescriptorReserve::kReserve + 3;
    const ScopedSoftDescriptorLimit limit(soft);
    ASSERT_TRUE(limit.IsSet());
    recounted();
    // Each admitted connection opens its descriptor, as a socket would.
    std::vector<UniqueFd> held;
    while (held.size() < 10 && DescriptorReserve::instance().admit())
        held.emplace_back(::dup(0));
    EXPECT_EQ(held.size(), 3u);

    // A connection at the reserve is not made, and a login there is not sent: nothing listens at
    // this address, which a connection attempt would have found out.
    recounted();
    UniqueFd fd;
    EXPECT_EQ(connectTcp("127.0.0.1", 9, 1000, fd), ConnectResult::NoDescriptors);
    EXPECT_FALSE(fd);
    const LoginAttempt attempt =
        logIn(LoginTarget{"127.0.0.1", 9, "admin", "pw"}, LoginInitiative::User, LoginTimes{1000, 1000, 1000});
    EXPECT_EQ(attempt.outcome, LoginOutcome::ConnectionLimit);

    // At the limit itself the count's own folder cannot be opened: no room either.
    while (held.size() < 100000 && held.emplace_back(::dup(0)).valid()) {
    }
    recounted();
    EXPECT_FALSE(DescriptorReserve::instance().admit());
    held.clear();
    EXPECT_TRUE(DescriptorReserve::instance().admit()) << "room again once freed";
}

// A login's connection is one socket, whose handshake is waited for in slices that read the stop
// flag: a stop ends the wait within a slice, and a handshake slower than a slice (a first one that
// went unanswered) still gets through, on the same socket.
TEST(StoppableConnect, OneSocketWaitedForInSlicesUntilStopOrConnected)
{
    const LoginTarget target{"127.0.0.21", 9600, "admin", "pw"};
    UnansweringAddress device(target.host, target.port);
    ASSERT_TRUE(device.IsReady());
    using Clock = std::chrono::steady_clock;
    // Long beside every wait of the test: the connect waits for as long as the test lets it.
    const LoginTimes times{20000, 300, 30000};
    std::atomic<bool> stop{false};

    // Nothing answers; the caller stops after several slices.
    long opensBefore = TcpActiveOpens();
    ASSERT_GE(opensBefore, 0);
    Clock::time_point stoppedAt;
    std::thread stopper([&] {
        std::this_thread::sleep_for(1s);
        stoppedAt = Clock::now();
        stop = true;
    });
    const LoginAttempt stopped = logIn(target, LoginInitiative::User, times, &stop);
    const auto endedAt = Clock::now();
    stopper.join();
    EXPECT_EQ(stopped.connect, ConnectResult::TimedOut);
    EXPECT_EQ(TcpActiveOpens() - opensBefore, 1) << "one connection attempt, however many slices";
    // Within a slice of the stop; the rest is room for a loaded machine, far below the time-out.
    EXPECT_LT(endedAt - stoppedAt, 250ms + 2s);

    // The first handshake goes unanswered, the one sent again a second later is answered.
    stop = false;
    opensBefore = TcpActiveOpens();
    const auto startedAt = Clock::now();
    std::thread admitter([&] {
        std::this_thread::sleep_for(400ms);
        device.AdmitOne();
    });
    const LoginAttempt slow = logIn(target, LoginInitiative::User, times, &stop);
    const auto connectedAt = Clock::now();
    admitter.join();
    EXPECT_EQ(slow.connect, ConnectResult::Connected);
    EXPECT_GT(connectedAt - startedAt, 400ms) << "the handshake took longer than a slice";
    EXPECT_EQ(TcpActiveOpens() - opensBefore, 1) << "made on the first socket";
}

TEST(DescriptorReserve, WithoutAListOfDescriptorsTheLibrariesOwnConnectionsCountAgainstTheLimit)
{
    // As in a sandbox without /proc: the descriptors cannot be listed, for want of the folder.
    struct Folder
    {
        Folder() { DescriptorCount::instance().setFolderForTests("/nonexistent/self/fd"); }
        ~Folder() { DescriptorCount::instance().setFolderForTests({}); }
    } folder;
    const auto recounted = [] { std::this_thread::sleep_for(DescriptorReserve::kCountKept + 10ms); };
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.get(), 64), 0);
    ASSERT_EQ(::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto port = ntohs(address.sin_port);
    const auto connect = [&](UniqueFd& fd) { return connectTcp("127.0.0.1", port, 1000, fd); };

    const long before = DescriptorCount::instance().free();
    EXPECT_GT(before, 0) << "a list that cannot be read is not a full table";
    std::vector<UniqueFd> held(3);
    for (UniqueFd& fd : held)
        ASSERT_EQ(connect(fd), ConnectResult::Connected);
    EXPECT_EQ(DescriptorCount::instance().free(), before - 3);
    held.pop_back();
    EXPECT_EQ(DescriptorCount::instance().free(), before - 2) << "a closed connection counts no more";

    // The reserve holds beside the connections: room for two more.
    const long connections = DescriptorCount::softLimit() - before + 2;
    const ScopedSoftDescriptorLimit limit(connections + DescriptorReserve::kReserve + 2);
    ASSERT_TRUE(limit.IsSet());
    recounted();
    ConnectResult result = ConnectResult::Connected;
    while (held.size() < 10 && (result = connect(held.emplace_back())) == ConnectResult::Connected) {
    }
    EXPECT_EQ(result, ConnectResult::NoDescriptors);
    EXPECT_EQ(held.size(), 5u) << "two held, two admitted, one refused";
}

} // namespace
