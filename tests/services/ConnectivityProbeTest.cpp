// The connectivity probe against real sockets on this machine: only a prompt 200 counts as
// connected; errors, silence, a trickle and a refusal all end in "not connected" within the
// probe's 5-second time-out (plus a margin for a loaded machine).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "LoopbackServer.h"
#include "platform/core/World.h"
#include "platform/services/HttpClient.h"
#include "platform/storage/StoredSettings.h"
#include "services/Kora_CheckInternetConnection.h"

namespace kora {
namespace {

using test::HttpResponse;
using test::LoopbackServer;
using Behaviour = LoopbackServer::Behaviour;

// Drives the connectivity probe and the HTTP client against a LoopbackServer and checks both the
// answer and the wall-clock time it took. A table of server behaviours feeds one parameterised
// test, and two plain tests hold the client to its schemes and to its cancel flag. The fixture
// tests then run the checker component inside a World with a fresh settings store. There the
// server's address has to be stored before a checker is made, because the probe is already out
// when AddComponent returns.
struct ProbeCase {
    const char* name;
    Behaviour behaviour;
    std::string response;
    bool connected;
};

class ProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, ConnectedOnlyForAPromptOk) {
    const ProbeCase& c = GetParam();
    // The server is a local, so its destructor stops it when the case ends; a connection still
    // held or dripping notices the stop flag within about 10 ms, and a slow case costs no more
    // than the probe itself.
    LoopbackServer server(c.behaviour, c.response);
    auto start = std::chrono::steady_clock::now();
    bool connected = Kora_CheckInternetConnection::CheckConnection(server.Address("/probe"));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(connected, c.connected);
    EXPECT_LT(seconds, 5.5);
}

// The dripped reply is 63 bytes long, so at one byte a second it needs about a minute, and the
// silent server holds its connection for up to 30 s. In both cases just the probe's own time-out
// can meet the 5.5 s bound. The closing lambda turns each name into the test's suffix, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Answers, ProbeTest,
    ::testing::Values(
        ProbeCase{"Ok", Behaviour::Answer, HttpResponse(200), true},
        ProbeCase{"NotFound", Behaviour::Answer, HttpResponse(404), false},
        ProbeCase{"ServerError", Behaviour::Answer, HttpResponse(500), false},
        ProbeCase{"RedirectToAFile", Behaviour::Answer, HttpResponse(302, "Location: file:///etc/passwd\r\n"), false},
        ProbeCase{"NotHttp", Behaviour::Answer, "SSH-2.0-hello\r\n", false},
        ProbeCase{"SaysNothing", Behaviour::Silent, "", false},
        ProbeCase{"DripsAnOkOneByteASecond", Behaviour::Drip, HttpResponse(200), false},
        ProbeCase{"Refuses", Behaviour::Refuse, "", false}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(HttpClient, FetchesOnlyHttpAndHttps) {
    for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
        HttpResult r = HttpClient::Get(address, 1000);
        EXPECT_EQ(r.status, 0) << address;
        // Status 0 alone would not settle it, since reading a file yields no HTTP status either;
        // the error text shows that the fetch itself failed.
        EXPECT_FALSE(r.error.empty()) << address;
    }
}

TEST(HttpClient, ACancelEndsAWaitingRequestEarly) {
    LoopbackServer server(Behaviour::Silent);
    std::atomic<bool> cancel{false};
    // The thread holds a reference to the local flag, so it must be joined before the flag goes
    // out of scope; destroying a thread that is still joinable would also terminate the program.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    auto start = std::chrono::steady_clock::now();
    HttpResult r = HttpClient::Get(server.Address(), 5000, &cancel);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    canceller.join();
    EXPECT_EQ(r.error, "cancelled");
    // The bound lies between the cancel at 0.2 s and the 5 s time-out, so a request that ignored
    // the flag would fail here.
    EXPECT_LT(seconds, 2.0);
}

// The checker as the game meets it: created on demand or found in the scene, probing once.
class CheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests running in parallel out of each other's
        // folders; the removal below clears what an earlier run with the same id left.
        data = std::filesystem::temp_directory_path() /
               ("kora-probe-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data);
        StoredSettings::Open(data);
        ProjectSettings settings;
        settings.buildList = {"Empty"};
        world = std::make_unique<World>(settings, "");
    }
    void TearDown() override {
        // The world goes first, which ends a probe that is still out, while the settings store is
        // still open. The folder is removed last, after the store has closed.
        world.reset();
        StoredSettings::Close();
        std::filesystem::remove_all(data);
    }
    void UseServer(const LoopbackServer& server) {
        StoredSettings::Current().SetText(Kora_CheckInternetConnection::kProbeAddressKey, server.Address());
    }
    std::filesystem::path data;
    std::unique_ptr<World> world;
};

TEST_F(CheckerTest, InstanceCreatesOneCheckerWhoseAnswerStaysForTheRun) {
    LoopbackServer server(Behaviour::Answer, HttpResponse(200));
    UseServer(server);
    Kora_CheckInternetConnection* checker = Kora_CheckInternetConnection::Instance();
    ASSERT_NE(checker, nullptr);
    // No frame has run yet, so Instance() itself waited for the probe's answer before returning.
    EXPECT_TRUE(checker->hasConnection);
    EXPECT_EQ(checker->Owner().name, "CheckInternetConnection");
    EXPECT_TRUE(checker->Owner().ActiveInHierarchy());
    EXPECT_FALSE(Kora_CheckInternetConnection::Probing());

    server.Stop();  // the network goes away: not seen, the answer was measured once
    world->Tick(1.0 / 60);
    EXPECT_EQ(Kora_CheckInternetConnection::Instance(), checker);
    EXPECT_TRUE(checker->hasConnection);
}

TEST_F(CheckerTest, NoConnectionLeavesAnInactiveCheckerThatLaterReadsReturn) {
    LoopbackServer server(Behaviour::Answer, HttpResponse(404));
    UseServer(server);
    Kora_CheckInternetConnection* checker = Kora_CheckInternetConnection::Instance();
    ASSERT_NE(checker, nullptr);
    EXPECT_FALSE(checker->hasConnection);
    EXPECT_FALSE(checker->Owner().ActiveSelf());
    world->Tick(1.0 / 60);
    EXPECT_EQ(Kora_CheckInternetConnection::Instance(), checker);
    // The search includes inactive objects, so a count of 1 shows that the later read reused the
    // hidden checker and made no second one.
    EXPECT_EQ(world->FindComponents<Kora_CheckInternetConnection>(true).size(), 1u);
}

TEST_F(CheckerTest, ACheckerInTheSceneProbesBehindTheFramesAndIsTheOneRegistered) {
    LoopbackServer server(Behaviour::Drip, HttpResponse(200));  // never completes in time
    UseServer(server);
    auto* placed = world->CreateObject("Probe")->AddComponent<Kora_CheckInternetConnection>();
    EXPECT_TRUE(Kora_CheckInternetConnection::Probing());
    // Frames go on while the probe is out: the first one does not wait for the answer.
    auto start = std::chrono::steady_clock::now();
    world->Tick(1.0 / 60);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_TRUE(placed->Owner().ActiveSelf());
    int frames = 0;
    // Real time decides when the probe ends, not the 1/60 s steps. With 10 ms of sleep per frame,
    // 1000 frames last at least 10 s, well past the 5 s time-out, so the cap stops just a probe
    // that never ends.
    while (Kora_CheckInternetConnection::Probing() && frames < 1000) {
        world->Tick(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_FALSE(Kora_CheckInternetConnection::Probing());
    EXPECT_FALSE(placed->hasConnection);
    EXPECT_FALSE(placed->Owner().ActiveSelf());
    EXPECT_EQ(Kora_CheckInternetConnection::Instance(), placed);
}

TEST_F(CheckerTest, AWorldEndingMidProbeDoesNotWaitOutTheTimeOut) {
    LoopbackServer server(Behaviour::Silent);
    UseServer(server);
    world->CreateObject("Probe")->AddComponent<Kora_CheckInternetConnection>();
    auto start = std::chrono::steady_clock::now();
    world.reset();
    // Waiting for the silent server would take the probe's full 5 s. TearDown resets the world
    // again, which does nothing on an empty pointer.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_FALSE(Kora_CheckInternetConnection::Probing());
}

}  // namespace
}  // namespace kora
