// `kora prefs` against stores in trouble: a write is reported done only when it reached the disk,
// a store that can be read is shown whoever cannot write it, and a list row is one entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "RunKora.h"
#include "tests/platform/storage/Privileges.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Result;
using test::RunKora;
using test::TempDir;

// Put in front of a command to run it without root's rights, since root passes file permission
// checks. Clearing the groups drops access that root's supplementary groups would still give.
const std::string kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

// The path is quoted for the shell, but args goes in as it is, so callers quote their own values
// and can use shell substitutions.
std::string Prefs(const std::string& args, const fs::path& dataDir) {
    return "prefs " + args + " --data-dir '" + dataDir.string() + "'";
}

TEST(KoraPrefs, ListWritesTabsLineBreaksAndBackslashesAsEscapes) {
    TempDir dir;
    // The raw string hands the backslashes to the shell's printf, which makes the real tab, line
    // breaks and backslash.
    const Result set = RunKora(
        Prefs(R"sh(set-text "$(printf 'a\tkey')" "$(printf 'one\ttwo\nthree\r\\end')")sh", dir.Path()));
    ASSERT_EQ(set.code, 0) << set.out;
    const Result list = RunKora(Prefs("list", dir.Path()));
    EXPECT_EQ(list.code, 0);
    // Only the two tabs between key, type and value and the final newline are real; those inside
    // the entry appear as backslash pairs.
    EXPECT_EQ(list.out, "a\\tkey\ttext\tone\\ttwo\\nthree\\r\\\\end\n");
    const Result get = RunKora(Prefs(R"sh(get "$(printf 'a\tkey')")sh", dir.Path()));
    EXPECT_EQ(get.out, "one\ttwo\nthree\r\\end\n") << "get prints the value as stored";
}

TEST(KoraPrefs, ExportedCodeImportsIntoAnotherStoreAndABadCodeIsRefusedWithTheReason) {
    TempDir from;
    ASSERT_EQ(RunKora(Prefs("set PlayerCoins 4200", from.Path())).code, 0);
    ASSERT_EQ(RunKora(Prefs("set-text SceneIndex 'Highway Night'", from.Path())).code, 0);
    const Result exported = RunKora(Prefs("export", from.Path()));
    ASSERT_EQ(exported.code, 0) << exported.out;
    ASSERT_TRUE(exported.out.starts_with("KORA1-")) << exported.out;
    const std::string code = exported.out.substr(0, exported.out.find('\n'));

    TempDir to;
    ASSERT_EQ(RunKora(Prefs("set PlayerCoins 1", to.Path())).code, 0);
    // Dropping the last three characters damages the code. The store already holds a 1, so the
    // read below shows that a refused import left it alone.
    const Result refused = RunKora(Prefs("import '" + code.substr(0, code.size() - 3) + "'", to.Path()));
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.out.find("nothing was changed"), std::string::npos) << refused.out;
    EXPECT_EQ(RunKora(Prefs("get PlayerCoins", to.Path())).out, "1\n");

    const Result imported = RunKora(Prefs("import '" + code + "'", to.Path()));
    EXPECT_EQ(imported.code, 0) << imported.out;
    EXPECT_EQ(imported.out, "imported 2 values\n");
    // Equal listings also prove that the import replaced the earlier 1 with 4200.
    EXPECT_EQ(RunKora(Prefs("list", to.Path())).out, RunKora(Prefs("list", from.Path())).out);
}

// A store that holds "coins" = 70, then a fault; `who` runs the commands (empty: root).
struct Fault {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    bool needsRoot;
    bool fullDisk;                              // the store sits on a tiny filesystem, filled up
    // Runs after the 70 is stored, so it must spoil a healthy store.
    std::function<void(const TempDir&)> stage;  // anything else
    std::string who;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// bytes.
void PrintTo(const Fault& f, std::ostream* out) {
    *out << f.name;
}

const Fault kFaults[] = {
    {"DataFolderIsAFile", false, false,
     [](const TempDir& dir) {
         fs::remove_all(dir.Path());
         test::WriteBytes(dir.Path(), "a file where the data folder should be");
     },
     ""},
    {"ReadOnlyFolder", true, false, [](const TempDir& dir) { fs::permissions(dir.Path(), fs::perms(0755)); },
     kAsNobody},
    {"FullDisk", true, true, [](const TempDir&) {}, ""},
};

class KoraPrefsFault : public ::testing::TestWithParam<Fault> {};

TEST_P(KoraPrefsFault, SetFailsWithTheReasonAndTheStoredValueStays) {
    const Fault& fault = GetParam();
    if (fault.needsRoot && !test::IsRoot()) GTEST_SKIP() << "needs root to stage it";
    TempDir dir;
    // Declared after dir, so it is destroyed before the folder it was set up on.
    std::optional<test::SmallDisk> disk;
    if (fault.fullDisk) {
        disk.emplace(dir.Path(), 256 * 1024);
        if (!disk->Mounted()) GTEST_SKIP() << "no tmpfs here";
    }
    ASSERT_EQ(RunKora(Prefs("set coins 70", dir.Path())).code, 0);
    fault.stage(dir);
    // The disk is filled only now, because the first set above needs room to succeed.
    if (disk) test::FillUp(dir.Path() / "filler");

    for (const char* write : {"set coins 80", "set-text name Kora"}) {
        SCOPED_TRACE(write);
        const Result r = RunKora(Prefs(write, dir.Path()), fault.who);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("was not saved: "), std::string::npos) << r.out;
    }
    // With a file in place of the data folder there is no stored value left to read.
    if (fs::is_directory(dir.Path())) {
        const Result get = RunKora(Prefs("get coins", dir.Path()), fault.who);
        EXPECT_EQ(get.code, 0) << get.out;
        // Takes the last line, as messages may come before the value. In "warn\n70\n" the search
        // starts at index 6, skipping the final newline, and finds the one at 4; with a single
        // line, npos + 1 gives 0.
        EXPECT_EQ(get.out.substr(get.out.rfind('\n', get.out.size() - 2) + 1), "70\n") << get.out;
        const Result list = RunKora(Prefs("list", dir.Path()), fault.who);
        EXPECT_NE(list.out.find("coins\tint\t70\n"), std::string::npos) << list.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, KoraPrefsFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

TEST(KoraPrefs, FileThatCannotBeReadIsLeftInPlaceAndReported) {
    if (!test::IsRoot()) GTEST_SKIP() << "needs root to run as another user";
    TempDir dir;
    ASSERT_EQ(RunKora(Prefs("set coins 70", dir.Path())).code, 0);
    const std::string before = ReadBytes(dir.File());
    fs::permissions(dir.File(), fs::perms::none);
    // The folder is open to all, so the other user could replace or delete the file; only the
    // tool's own restraint keeps it there.
    fs::permissions(dir.Path(), fs::perms::all);

    const Result get = RunKora(Prefs("get coins", dir.Path()), kAsNobody);
    EXPECT_EQ(get.code, 1) << get.out;
    EXPECT_NE(get.out.find("cannot read " + dir.File().string()), std::string::npos) << get.out;
    const Result set = RunKora(Prefs("set coins 1", dir.Path()), kAsNobody);
    EXPECT_EQ(set.code, 1) << set.out;
    EXPECT_EQ(ReadBytes(dir.File()), before);
    // A single entry means that no temporary file or copy was left beside the store.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kora
