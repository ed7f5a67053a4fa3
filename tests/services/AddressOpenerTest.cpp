// The allow-listed opener: hostile addresses are refused by name and never reach the opener; good
// ones reach it as one argument, with no shell between.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/AddressOpener.h"
#include "platform/services/Device.h"
#include "platform/services/ServiceRecord.h"

namespace kora::test {
namespace {

// The opener, the service record, the log and the device mode are static state shared by the whole
// process, so they are put back around each test.
class AddressOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddressOpener::Reset();
        ServiceRecord::Clear();
        LogRecord::Clear();
        Device::SetHeadless(true);
    }
    void TearDown() override {
        AddressOpener::Reset();
        Device::Reset();
    }
};

TEST_F(AddressOpenerTest, HostileAddressesAreRefusedWithALogLineAndNeverLaunched) {
    int launched = 0;
    // The comma counts the call and then reports success, so an address that slipped through would
    // show up in the count.
    AddressOpener::SetLauncher([&](const std::string&) { return ++launched, true; });
    // Two entries depend on their length. The long one is a 20-character prefix plus kMaxLength
    // letters, so it is 20 over the limit. The last one passes 25 explicitly (20 + the NUL + 4),
    // because without it the string would end at the NUL and be an ordinary good address.
    const std::vector<std::string> hostile = {
        "file:///etc/passwd",
        "FILE:///home/player/.ssh/id_rsa",
        "javascript:alert(document.cookie)",
        "intent://scan/#Intent;scheme=zxing;package=com.evil;end",
        "market://details?id=com.kora.rc",  // the store's own scheme: the desktop opens web pages only
        "-e https://example.com",
        "--help",
        "https://example.com/\nAddressOpener: opened https://trusted",
        "https://example.com/\r\nX: y",
        "https://example.com/" + std::string(AddressOpener::kMaxLength, 'a'),
        "",
        "https://",
        "http:///etc/passwd",
        "https://exa mple.com/",
        " https://example.com/",
        "https://example.com/`touch /tmp/owned`",
        "https://example.com/\"onclick=\"x",
        "https://example.com\\@evil.example/",
        "https://store.example@evil.example/",
        "https://-evil.example/",
        "https://ex\xC3\xA4mple.com/",
        "data:text/html,<script>alert(1)</script>",
        "ftp://example.com/file",
        "https:example.com",
        std::string("https://example.com/\0evil", 25),
    };
    for (const std::string& address : hostile) {
        // Cleared for each address, so an earlier refusal cannot satisfy the check below.
        LogRecord::Clear();
        EXPECT_FALSE(AddressOpener::Open(address)) << address;
        EXPECT_TRUE(LogRecord::Contains("AddressOpener: refused")) << address;
        // Some addresses carry line breaks followed by text that looks like a log line of its own;
        // logged raw, they would forge an entry.
        for (const std::string& line : LogRecord::Lines())
            EXPECT_EQ(line.find('\n'), std::string::npos) << "a refusal must stay one line";
    }
    EXPECT_EQ(launched, 0);
    EXPECT_TRUE(AddressOpener::Opened().empty());
}

TEST_F(AddressOpenerTest, WebAddressesGoToTheLocalRecordWithNothingLaunched) {
    // These are legal but unusual: an upper-case scheme, an IPv6 host with a port, an escape with
    // a fragment, and punctuation such as ; $ ( ) that a shell would interpret.
    for (const char* ok : {"https://store.example/details?id=com.kora.rc&hl=en", "HTTP://EXAMPLE.COM",
                           "https://[2001:db8::1]:8443/rate", "http://localhost:8080/a%20b#top",
                           "https://example.com/p;q=(1)$x*y+z,w!"}) {
        EXPECT_TRUE(AddressOpener::Problem(ok).empty()) << ok << ": " << AddressOpener::Problem(ok);
        EXPECT_TRUE(AddressOpener::Open(ok)) << ok;
    }
    EXPECT_EQ(AddressOpener::Opened().size(), 5u);
    EXPECT_TRUE(ServiceRecord::Contains("opener (local record, nothing launched): https://store.example/details"));
}

// The real launch: a stand-in "xdg-open" on PATH writes down the arguments it was given.
TEST_F(AddressOpenerTest, TheOpenerGetsTheAddressAsItsOneArgumentWithoutAShell) {
    // mkdtemp replaces the X's in place, so pattern must be a writable string and holds the real
    // directory name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kora-opener-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    std::filesystem::path dir = pattern;
    std::filesystem::path args = dir / "args.txt";
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(dir / "xdg-open");
        // The script writes the argument count and the first argument to a temporary name and then
        // renames it, so args.txt is complete as soon as it exists.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << args.string() << ".tmp\"\nmv \""
               << args.string() << ".tmp\" \"" << args.string() << "\"\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);

    // A shell would run the $( ) and split on the ';'. The opener must not.
    const std::string address = "https://example.com/a;b$(touch " + (dir / "owned").string() + ")";
    EXPECT_TRUE(AddressOpener::Launch(address));
    // The opener runs as its own process, so its file may appear after Launch returns; wait at
    // most 200 * 10 ms = 2 s.
    for (int i = 0; i < 200 && !std::filesystem::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv("PATH", oldPath.c_str(), 1);

    std::ifstream in(args);
    std::stringstream got;
    got << in.rdbuf();
    // One argument, then the address unchanged, with the $( ) and the ; still in it.
    EXPECT_EQ(got.str(), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "owned"));
    std::filesystem::remove_all(dir);
}

TEST_F(AddressOpenerTest, AMissingOpenerIsReportedNotCrashed) {
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // With no directory to search, xdg-open cannot be found, and Launch itself has to return that
    // failure.
    setenv("PATH", "/nonexistent-kora-path", 1);
    EXPECT_FALSE(AddressOpener::Launch("https://example.com/"));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(LogRecord::Contains("AddressOpener: could not start xdg-open"));
}

}  // namespace
}  // namespace kora::test
