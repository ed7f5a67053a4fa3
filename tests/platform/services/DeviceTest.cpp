// Device services, headless: only web and store addresses pass, refusals are logged by name, and
// the rest keeps working without a window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Device.h"

namespace kora::test {
namespace {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Reset();
        Device::SetHeadless(true);
        // The tests look for log lines, so lines left by an earlier test must not count.
        LogRecord::Clear();
    }
    void TearDown() override { Device::Reset(); }
};

// The capitals in HTTPS and Market show that the scheme is matched without regard to case.
TEST_F(DeviceTest, OnlyWebAndStoreAddressesPassTheCheck) {
    for (const char* ok : {"http://example.com", "https://kora.example/help?page=2#top", "HTTPS://EXAMPLE.COM",
                           "market://details?id=com.kora.rc", "Market://search?q=kora"}) {
        EXPECT_TRUE(Device::IsOpenableAddress(ok)) << ok;
    }
    // The prefix alone has 20 characters, so this address is 20 over the limit. It is well formed
    // otherwise, which leaves its length as the reason to refuse it.
    const std::string tooLong = "https://example.com/" + std::string(Device::kMaxAddressLength, 'a');
    for (const std::string& bad : std::vector<std::string>{"file:///etc/passwd", "javascript:alert(document.cookie)", "JavaScript:void(0)",
                            "intent://scan/#Intent;scheme=zxing;end", "intent:#Intent;action=android.intent.action.CALL;end",
                            "content://contacts/people", "tel:+15551234", "ftp://example.com", "data:text/html,<b>x</b>",
                            "", "http://", "https:///etc/passwd", "http:example.com", "market:details?id=x",
                            "httpx://example.com", " http://example.com", "http://exa mple.com",
                            "http://example.com/\nSet-Cookie:x", "http:\\\\example.com", tooLong}) {
        EXPECT_FALSE(Device::IsOpenableAddress(bad)) << bad;
    }
    // The length is given because the text holds a zero byte: 18 characters, the zero, then 9 more
    // make 28. Without it the view would end at the zero and hold only the valid https address,
    // which passes.
    EXPECT_FALSE(Device::IsOpenableAddress(std::string_view("https://ok.example\0file:///x", 28)));
}

TEST_F(DeviceTest, RefusedAddressIsLoggedByNameAndNotOpened) {
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "intent:#Intent;end"}) {
        // Cleared for each address, so the checks can't be satisfied by a line from the previous
        // round.
        LogRecord::Clear();
        EXPECT_FALSE(Device::OpenAddress(bad)) << bad;
        EXPECT_TRUE(LogRecord::Contains(std::string("refused \"") + bad + "\"")) << bad;
        EXPECT_FALSE(LogRecord::Contains("not opened")) << bad;
    }
    // A line break in an address cannot forge a second log line.
    LogRecord::Clear();
    // The part after the line break copies the wording logged for an allowed address in headless
    // mode. Exactly one line without a break must come out.
    EXPECT_FALSE(Device::OpenAddress("javascript:x\nOpenAddress (headless, not opened): https://evil"));
    auto lines = LogRecord::Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].find('\n'), std::string::npos);
}

TEST_F(DeviceTest, AllowedAddressHeadlessIsLoggedInsteadOfOpened) {
    EXPECT_TRUE(Device::OpenAddress("market://details?id=com.kora.rc"));
    EXPECT_TRUE(LogRecord::Contains("not opened): market://details?id=com.kora.rc"));
    EXPECT_FALSE(LogRecord::Contains("refused"));
}

TEST_F(DeviceTest, VibrateWithoutAHapticDeviceLogsOnce) {
    Device::Vibrate(200);
    Device::Vibrate(50);
    Device::Vibrate(0);
    int lines = 0;
    // Adds 1 for each line that equals the message exactly; three calls, one of them with a
    // duration of 0, must leave a single line.
    for (const std::string& line : LogRecord::Lines()) lines += line == "Vibrate: no haptic device";
    EXPECT_EQ(lines, 1);
}

TEST_F(DeviceTest, QuitClipboardScreenAndSleepWorkHeadless) {
    EXPECT_FALSE(Device::QuitRequested());
    // In headless mode this only raises a request that can be read back, and it stays set until it
    // is cleared.
    Device::Quit();
    EXPECT_TRUE(Device::QuitRequested());
    Device::ClearQuitRequest();
    EXPECT_FALSE(Device::QuitRequested());

    Device::SetClipboard("KORA-1234");
    EXPECT_EQ(Device::GetClipboard(), "KORA-1234");

    EXPECT_GT(Device::ScreenWidth(), 0);
    EXPECT_GT(Device::ScreenHeight(), 0);
    Device::SetScreenSize(1080, 2340);
    Device::SetScreenSize(0, 500);  // nonsense is ignored
    Device::SetScreenSize(-5, -5);
    // The height of 500 in the call with width 0 would be valid by itself, so these checks also
    // show that a bad pair is dropped as a whole.
    EXPECT_EQ(Device::ScreenWidth(), 1080);
    EXPECT_EQ(Device::ScreenHeight(), 2340);

    Device::SetNeverSleep(true);
    EXPECT_TRUE(Device::NeverSleep());
}

}  // namespace
}  // namespace kora::test
