// Durability under SIGKILL: a child process writes and reports each write that returned through a
// pipe; the parent kills it mid-stream and checks the file holds every reported write.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

using test::TempDir;

constexpr int kEndless = 1 << 30;  // the child never runs out of writes before it is killed

void SendAck(int fd, int32_t value) {
    const char* bytes = reinterpret_cast<const char*>(&value);
    for (size_t sent = 0; sent < sizeof value;) {
        const ssize_t n = ::write(fd, bytes + sent, sizeof value - sent);
        if (n <= 0) ::_exit(3);
        sent += static_cast<size_t>(n);
    }
}

// False at end of stream (the child is gone).
bool ReadAck(int fd, int32_t& value) {
    char* bytes = reinterpret_cast<char*>(&value);
    for (size_t got = 0; got < sizeof value;) {
        const ssize_t n = ::read(fd, bytes + got, sizeof value - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// A forked writer. `body` gets the write end of the acknowledgement pipe; the child never returns
// into the test framework.
class Child {
public:
    explicit Child(const std::function<void(int ackFd)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            LogRecord::SetEcho(false);
            try {
                body(fds[1]);
            } catch (...) {
                ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        acks_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0) KillAndReap();
        ::close(acks_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int Acks() const { return acks_; }
    // True when the child was still running, i.e. the kill really interrupted it.
    bool KillAndReap() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int acks_ = -1;
};

// Reads acknowledgements until `count` arrived, kills the child, then takes the ones still in the
// pipe: they too were writes that had returned. Returns the last one, -1 if none.
int32_t KillAfterAcks(Child& child, int count) {
    int32_t last = -1;
    int32_t value = 0;
    for (int got = 0; got < count && ReadAck(child.Acks(), value); ++got) last = value;
    EXPECT_TRUE(child.KillAndReap()) << "the writer stopped before it was killed";
    while (ReadAck(child.Acks(), value)) last = value;
    return last;
}

std::string KeyOf(int32_t i) {
    return "key-" + std::to_string(i);
}
int IntOf(int32_t i) {
    return static_cast<int>(static_cast<uint32_t>(i) * 2654435761u);
}  // spreads sign and size
// Lengths up to ~6 kB so values spill over several pages.
std::string TextOf(int32_t i) {
    return std::string(static_cast<size_t>(i) * 37 % 6000, 'a' + i % 26) + "#" + std::to_string(i);
}

TEST(StoredSettingsKill, EveryWriteThatReturnedSurvivesSigkill) {
    for (int killAfter : {1, 30, 300}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " acknowledged writes");
        TempDir dir;
        Child child([&](int ack) {
            StoredSettings store(dir.Path());
            if (store.File().empty()) ::_exit(5);
            for (int32_t i = 0; i < kEndless; ++i) {
                if (i % 2 == 0) {
                    store.SetInt(KeyOf(i), IntOf(i));
                } else {
                    store.SetText(KeyOf(i), TextOf(i));
                }
                store.SetInt("counter", i);  // one key overwritten all along
                SendAck(ack, i);
            }
        });
        const int32_t last = KillAfterAcks(child, killAfter);
        ASSERT_GE(last, killAfter - 1);

        StoredSettings reopened(dir.Path());
        ASSERT_EQ(reopened.File(), dir.File());
        for (int32_t i = 0; i <= last; ++i) {
            if (i % 2 == 0) {
                ASSERT_EQ(reopened.GetInt(KeyOf(i), -1), IntOf(i)) << KeyOf(i);
            } else {
                ASSERT_EQ(reopened.GetText(KeyOf(i)), TextOf(i)) << KeyOf(i);
            }
        }
        // The write after the last acknowledged one may or may not have landed, but not half of it.
        const int32_t counter = reopened.GetInt("counter", -1);
        EXPECT_TRUE(counter == last || counter == last + 1) << counter;
        if (reopened.HasKey(KeyOf(last + 1))) {
            if ((last + 1) % 2 == 0) {
                EXPECT_EQ(reopened.GetInt(KeyOf(last + 1)), IntOf(last + 1));
            } else {
                EXPECT_EQ(reopened.GetText(KeyOf(last + 1)), TextOf(last + 1));
            }
        }
    }
}

constexpr int kStartCoins = 1000000;
std::string GarageOf(int32_t purchases) {
    return std::string(5000, 'g') + "#" + std::to_string(purchases);  // big enough to span pages
}

TEST(StoredSettingsKill, KillInsideAGroupLeavesNeitherWrite) {
    constexpr int32_t kStopRound = 4;
    TempDir dir;
    Child child([&](int ack) {
        StoredSettings store(dir.Path());
        for (int32_t round = 1;; ++round) {
            store.Atomically([&] {
                store.SetInt("coins", kStartCoins - round);
                if (round == kStopRound) {
                    SendAck(ack, -round);  // the coins are taken; the car is not granted yet
                    for (;;) ::pause();
                }
                store.SetText("garage", GarageOf(round));
            });
            SendAck(ack, round);
        }
    });
    int32_t value = 0;
    while (ReadAck(child.Acks(), value) && value != -kStopRound) {
    }
    ASSERT_EQ(value, -kStopRound);
    EXPECT_TRUE(child.KillAndReap());

    StoredSettings reopened(dir.Path());
    EXPECT_EQ(reopened.GetInt("coins"), kStartCoins - (kStopRound - 1));
    EXPECT_EQ(reopened.GetText("garage"), GarageOf(kStopRound - 1));
}

TEST(StoredSettingsKill, KillDuringAStreamOfGroupsLeavesWholeGroupsOnly) {
    for (int killAfter : {1, 20, 200}) {
        SCOPED_TRACE("killed after " + std::to_string(killAfter) + " acknowledged groups");
        TempDir dir;
        Child child([&](int ack) {
            StoredSettings store(dir.Path());
            if (store.File().empty()) ::_exit(5);
            for (int32_t purchases = 1; purchases < kEndless; ++purchases) {
                store.Atomically([&] {
                    store.SetInt("coins", kStartCoins - purchases);
                    store.SetText("garage", GarageOf(purchases));
                });
                SendAck(ack, purchases);
            }
        });
        const int32_t last = KillAfterAcks(child, killAfter);
        ASSERT_GE(last, killAfter);

        StoredSettings reopened(dir.Path());
        const int32_t purchases = kStartCoins - reopened.GetInt("coins", kStartCoins);
        EXPECT_TRUE(purchases == last || purchases == last + 1) << purchases;
        EXPECT_EQ(reopened.GetText("garage"), GarageOf(purchases)) << "coins and garage disagree";
    }
}

}  // namespace
}  // namespace kora
