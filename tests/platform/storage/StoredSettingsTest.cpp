/*
 * Checks what a healthy store promises: defaults for absent keys, exact values after closing and
 * reopening, the order of List(), and the switching of the process-wide store. Most tests describe
 * the content as a map, write it with Put and compare it with ExpectHolds, once on the open store
 * and once on a new one over the same folder. The inner blocks matter, because their end closes
 * the first store before the second reads the file. Each test has its own temporary folders, so no
 * stored value passes from one to another.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <variant>

#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/ScopedEnv.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

using test::TempDir;
using Kind = StoredSettings::Entry::Kind;
using Stored = std::variant<int, std::string>;

// The alternative held by the variant decides the kind stored: an int goes through SetInt, a
// string through SetText.
void Put(StoredSettings& store, const std::string& key, const Stored& value) {
    if (const int* number = std::get_if<int>(&value)) {
        store.SetInt(key, *number);
    } else {
        store.SetText(key, std::get<std::string>(value));
    }
}

// Checks `store` holds exactly `expected`, through every read and through List().
void ExpectHolds(const StoredSettings& store, const std::map<std::string, Stored>& expected) {
    const std::vector<StoredSettings::Entry> listed = store.List();
    // Must stop here on a mismatch, since the loop advances the list iterator once per expected
    // key and would run past the end of a shorter list.
    ASSERT_EQ(listed.size(), expected.size());
    auto entry = listed.begin();
    for (const auto& [key, value] : expected) {  // std::map order is the bytewise order List() promises
        SCOPED_TRACE("key '" + key + "'");
        EXPECT_TRUE(store.HasKey(key));
        EXPECT_EQ(entry->key, key);
        if (const int* number = std::get_if<int>(&value)) {
            EXPECT_EQ(entry->kind, Kind::Int);
            EXPECT_EQ(entry->intValue, *number);
            // Flipping the lowest bit gives a default that always differs from the stored number,
            // such as 2 for 3, so a read that fell back to the default is caught.
            EXPECT_EQ(store.GetInt(key, *number ^ 1), *number);
            // Reading a key as the other kind acts as if it were absent: text gives an empty
            // string, and an int gives the caller's default, -5 below.
            EXPECT_EQ(store.GetText(key), "");
        } else {
            EXPECT_EQ(entry->kind, Kind::Text);
            EXPECT_EQ(entry->textValue, std::get<std::string>(value));
            EXPECT_EQ(store.GetText(key), std::get<std::string>(value));
            EXPECT_EQ(store.GetInt(key, -5), -5);
        }
        ++entry;
    }
}

TEST(StoredSettings, FreshStoreReadsDefaults) {
    TempDir dir;
    StoredSettings store(dir.Path() / "nested" / "data");  // missing directories are created

    EXPECT_EQ(store.File(), dir.Path() / "nested" / "data" / "settings.db");
    EXPECT_TRUE(std::filesystem::exists(store.File()));
    EXPECT_EQ(store.GetInt("coins"), 0);
    EXPECT_EQ(store.GetInt("coins", 250), 250);
    // The default comes back unchanged even at the end of the int range, so no int value is
    // reserved to mean absent.
    EXPECT_EQ(store.GetInt("coins", INT_MIN), INT_MIN);
    EXPECT_EQ(store.GetText("name"), "");
    EXPECT_FALSE(store.HasKey("coins"));
    EXPECT_FALSE(store.HasKey(""));
    EXPECT_TRUE(store.List().empty());
}

TEST(StoredSettings, KeysDifferingOnlyInCaseAreIndependent) {
    TempDir dir;
    // The kinds are mixed on purpose: if case were ignored, the text under "LEVEL" would replace
    // the numbers and the entry count would drop to one.
    const std::map<std::string, Stored> expected = {{"level", 3}, {"Level", 12}, {"LEVEL", std::string("x")}};
    {
        StoredSettings store(dir.Path());
        for (const auto& [key, value] : expected) Put(store, key, value);
        ExpectHolds(store, expected);
    }
    StoredSettings reopened(dir.Path());
    ExpectHolds(reopened, expected);
}

TEST(StoredSettings, ValuesSurviveCloseAndReopenExactly) {
    TempDir dir;
    // Strings with a zero byte are built with explicit lengths, 3 and 4, as they would otherwise
    // end at the zero. The utf8 literal is split so that the "e" is not read as another hex digit
    // of the escape before it.
    const std::map<std::string, Stored> expected = {
        {"coins", INT_MAX},
        {"debt", INT_MIN},
        {"zero", 0},
        {"minus", -1},
        {"", 5},  // the empty key is a key like any other
        {"name", std::string("Kora")},
        {"empty", std::string()},
        {"nul", std::string("a\0b", 3)},
        {std::string("k\0ey", 4), std::string("embedded zero in the key")},
        {"utf8", std::string("Gr\xC3\xBC\xC3\x9F"
                             "e \xF0\x9F\x9A\x97")},
        {"long", std::string(200000, 'x')},  // spans many database pages
    };
    {
        StoredSettings store(dir.Path());
        for (const auto& [key, value] : expected) Put(store, key, value);
        ExpectHolds(store, expected);
    }
    StoredSettings reopened(dir.Path());
    ExpectHolds(reopened, expected);
}

TEST(StoredSettings, LatestWriteWinsAndReplacesTheKind) {
    TempDir dir;
    {
        StoredSettings store(dir.Path());
        store.SetInt("slot", 1);
        store.SetInt("slot", 2);
        store.SetText("slot", "two");
        // Exactly one entry may remain, so the earlier number must not linger beside the text;
        // ExpectHolds also checks that GetInt falls back to its default.
        ExpectHolds(store, {{"slot", std::string("two")}});
    }
    {
        StoredSettings reopened(dir.Path());
        ExpectHolds(reopened, {{"slot", std::string("two")}});
        reopened.SetInt("slot", 3);
    }
    StoredSettings reopened(dir.Path());
    ExpectHolds(reopened, {{"slot", 3}});
}

TEST(StoredSettings, ListIsSortedBytewise) {
    TempDir dir;
    StoredSettings store(dir.Path());
    // Inserted out of order, so a list in insertion order would fail.
    for (const char* key : {"b", "a2", "B", "a10", "\xC3\xA9", "a"}) store.SetInt(key, 1);

    std::vector<std::string> keys;
    for (const auto& entry : store.List()) keys.push_back(entry.key);
    // Upper case sorts before lower case, and "a10" before "a2" because '1' is less than '2'. The
    // last key starts with byte 0xC3, which comes last only if bytes compare as unsigned.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "a10", "a2", "b", "\xC3\xA9"}));
}

TEST(StoredSettingsProcessWide, OpenReplacesTheStoreAndCurrentDefaultsToTheDataDir) {
    TempDir first;
    TempDir second;
    TempDir fallback;
    // Declared after the fallback folder, so it is destroyed before that folder is removed.
    test::ScopedEnv dataDir("KORA_DATA_DIR", fallback.Path().string());

    StoredSettings::Open(first.Path());
    EXPECT_EQ(StoredSettings::Current().File(), first.File());
    StoredSettings::Current().SetInt("coins", 7);

    StoredSettings::Open(second.Path());
    EXPECT_EQ(StoredSettings::Current().File(), second.File());
    EXPECT_FALSE(StoredSettings::Current().HasKey("coins"));

    StoredSettings::Open(first.Path());  // reopening the same file sees what the old store wrote
    EXPECT_EQ(StoredSettings::Current().GetInt("coins"), 7);

    // With no store open, the next Current() opens one in the folder named by KORA_DATA_DIR.
    StoredSettings::Close();
    EXPECT_EQ(StoredSettings::Current().File(), fallback.File());
    // Closed while the temporary folders still exist, so no process-wide store outlives them or
    // reaches a later test.
    StoredSettings::Close();
}

}  // namespace
}  // namespace kora
