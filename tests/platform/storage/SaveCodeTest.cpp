// The save code: what goes out comes back exactly, and a code that is not whole and sound changes
// nothing at all.

#include <gtest/gtest.h>

#include <climits>

#include "platform/storage/SaveCode.h"
#include "platform/storage/StoredSettings.h"
#include "tests/platform/storage/TempDir.h"

namespace kora {
namespace {

using Entry = StoredSettings::Entry;
using test::TempDir;

// Aggregate initialisation: the order is key, kind, intValue, textValue. The half that does not
// belong to the kind stays at 0 or empty.
Entry Int(std::string key, int value) {
    return {std::move(key), Entry::Kind::Int, value, {}};
}
Entry Text(std::string key, std::string value) {
    return {std::move(key), Entry::Kind::Text, 0, std::move(value)};
}

// A row per entry, for comparing whole stores.
std::vector<std::string> Rows(const StoredSettings& store) {
    std::vector<std::string> rows;
    // Rows come out in the order List() gives them, as "coins=i5" or "name=tKora"; the kind letter
    // keeps the text "5" distinct from the number 5.
    for (const Entry& e : store.List())
        rows.push_back(e.key +
                       (e.kind == Entry::Kind::Int ? "=i" + std::to_string(e.intValue) : "=t" + e.textValue));
    return rows;
}

TEST(SaveCode, CarriesEveryKindOfValueExactlyAndImportKeepsOtherKeys) {
    TempDir from;
    StoredSettings source(from.Path());
    source.SetInt("PlayerCoins", 123456);
    source.SetInt("lowest", INT_MIN);
    source.SetInt("highest", INT_MAX);
    source.SetInt("minus one", -1);
    source.SetText("SceneIndex", "HighwayNight");
    source.SetText("empty", "");
    // The length is given because the text holds a zero byte: as a plain C string it would end
    // after "zero", at 13 of its 21 bytes. The last two bytes are one UTF-8 character.
    source.SetText("odd text", std::string_view("tab\tline\nzero\0byte \xc3\xa9", 21));
    const std::string code = SaveCode::Export(source);
    ASSERT_TRUE(code.starts_with("KORA1-")) << code;
    // The search starts at 6, just behind the prefix "KORA1-".
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 6),
              std::string::npos)
        << "safe to paste anywhere";

    TempDir to;
    {
        StoredSettings target(to.Path());
        // PlayerCoins exists on both sides, so the import must replace 5 with 123456; onlyHere is
        // missing from the code and must survive.
        target.SetInt("PlayerCoins", 5);
        target.SetInt("onlyHere", 9);
        std::string wrapped = code;  // a code pasted from a message may come wrapped
        // Each insertion adds two characters, so the lines hold 40 code characters first and 39
        // after that: breaks go in at 40, 81, 122 and so on.
        for (size_t at = 40; at < wrapped.size(); at += 41) wrapped.insert(at, "\n ");
        std::string error;
        size_t imported = 0;
        ASSERT_TRUE(SaveCode::Import(target, wrapped, error, &imported)) << error;
        EXPECT_EQ(imported, 7u);
        EXPECT_TRUE(target.Saved());
    }
    // The target was closed at the end of its scope, so this store can get the values from the
    // disk alone.
    StoredSettings reopened(to.Path());
    std::vector<std::string> expected = Rows(source);
    expected.push_back("onlyHere=i9");
    // The added row sits at the end of the list, while the comparison depends on order; sorting
    // brings it in line with List(), which is thereby expected to be ordered by key.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Rows(reopened), expected);
}

// One refused code: `make` gets a valid code to spoil, or ignores it and builds its own, and
// `says` must appear in the error.
struct BadCode {
    const char* name;
    std::function<std::string(const std::string& good)> make;
    const char* says;  // part of the message
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadCode& c, std::ostream* out) {
    *out << c.name;
}

// The cuts differ on purpose. CutMidCharacter keeps the prefix and 4 * 5 + 1 = 21 characters, and
// with a 64-character alphabet the single one left over carries 6 bits, too few for a byte.
const BadCode kBadCodes[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "not a save code"},
    {"PlainText", [](const std::string&) { return std::string("my coins are 9999"); }, "not a save code"},
    {"OtherVersion", [](const std::string& good) { return "KORA2-" + good.substr(6); }, "another version"},
    {"CutShort", [](const std::string& good) { return good.substr(0, good.size() - 6); }, "incomplete"},
    {"CutMidCharacter", [](const std::string& good) { return good.substr(0, 6 + 4 * 5 + 1); }, "cut off"},
    {"PrefixOnly", [](const std::string&) { return std::string("KORA1-"); }, "incomplete"},
    {"OneCharacterChanged",
     [](const std::string& good) {
         std::string code = good;
         char& c = code[code.size() / 2];
         // The replacement differs from the old character in both branches and stays inside the
         // alphabet, so the refusal has to come from the checksum and not from the character
         // check.
         c = c == 'A' ? 'B' : 'A';
         return code;
     },
     "checksum"},
    {"ForeignCharacter", [](const std::string& good) { return good.substr(0, 20) + "*" + good.substr(20); },
     "characters"},
    {"Oversized", [](const std::string& good) { return good + std::string(SaveCode::maxCodeChars, 'A'); },
     "too long"},
    // Sound checksums over contents this game never writes:
    {"KeyTwice",
     [](const std::string&) {
         // Encode must accept entries that Import refuses; otherwise these rows could not reach
         // the checks behind the checksum.
         return SaveCode::Encode({Int("coins", 1), Int("coins", 2)});
     },
     "twice"},
    {"EmptyKey", [](const std::string&) { return SaveCode::Encode({Int("", 1)}); }, "no valid key"},
    {"KeyTooLong",
     [](const std::string&) {
         // One byte over the limit, the smallest key that must be refused.
         return SaveCode::Encode({Int(std::string(SaveCode::maxKeyBytes + 1, 'k'), 1)});
     },
     "no valid key"},
    {"TextTooLong",
     [](const std::string&) {
         return SaveCode::Encode({Text("name", std::string(SaveCode::maxTextBytes + 1, 't'))});
     },
     "too long"},
};

class SaveCodeRefused : public ::testing::TestWithParam<BadCode> {};

TEST_P(SaveCodeRefused, WithAClearMessageAndNothingChanged) {
    TempDir dir;
    std::string good;
    {
        TempDir other;
        StoredSettings source(other.Path());
        source.SetInt("PlayerCoins", 50000);
        source.SetText("SceneIndex", "Arena");
        good = SaveCode::Export(source);
    }
    StoredSettings store(dir.Path());
    store.SetInt("PlayerCoins", 10);
    const std::vector<std::string> before = Rows(store);

    std::string error;
    // A value no import here would produce, to show that a refused import leaves the count alone.
    size_t imported = 99;
    EXPECT_FALSE(SaveCode::Import(store, GetParam().make(good), error, &imported));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_NE(error.find("nothing was changed"), std::string::npos) << error;
    EXPECT_EQ(imported, 99u);
    EXPECT_EQ(Rows(store), before);
    // A second store on the same folder shows what was saved, which the open store's memory could
    // hide.
    EXPECT_EQ(Rows(StoredSettings(dir.Path())), before) << "nothing reached the disk";
}

INSTANTIATE_TEST_SUITE_P(Codes, SaveCodeRefused, testing::ValuesIn(kBadCodes),
                         [](const testing::TestParamInfo<BadCode>& info) { return info.param.name; });

}  // namespace
}  // namespace kora
