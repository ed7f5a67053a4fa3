/*
 * Checks that DefaultDataDir takes KORA_DATA_DIR first, then XDG_DATA_HOME, then HOME. Each row
 * sets the three variables for one call and compares the resulting path; only the first variable
 * is used as it stands, without a folder added.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/ScopedEnv.h"

namespace kora {
namespace {

// An empty optional stands for an unset variable, which is a different case from one set to an
// empty string.
struct DataDirCase {
    std::optional<std::string> koraDataDir;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
};

TEST(StoredSettingsDataDir, FollowsTheEnvironmentInOrder) {
    const DataDirCase cases[] = {
        {"/srv/kora", "/xdg", "/home/p", "/srv/kora"},
        {std::nullopt, "/xdg", "/home/p", "/xdg/kora-rc"},
        {"", "/xdg", "/home/p", "/xdg/kora-rc"},  // empty counts as unset
        {std::nullopt, std::nullopt, "/home/p", "/home/p/.local/share/kora-rc"},
        {std::nullopt, "", "/home/p", "/home/p/.local/share/kora-rc"},
        {std::nullopt, "relative/xdg", "/home/p",
         "/home/p/.local/share/kora-rc"},  // XDG paths must be absolute
    };
    for (const DataDirCase& c : cases) {
        SCOPED_TRACE("expecting " + c.expected);
        // The guards live until the end of the pass, so they cover the call below.
        test::ScopedEnv kora("KORA_DATA_DIR", c.koraDataDir);
        test::ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
        test::ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.expected));
    }
}

}  // namespace
}  // namespace kora
