// `kora prefs ...`: a developer's window into the stored settings.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/kora/Programs.h"
#include "platform/storage/SaveCode.h"
#include "platform/storage/StoredSettings.h"

namespace kora::app {
namespace {

// One entry per row, tab-separated: tabs, line breaks and backslashes inside a key or a value are
// written as \t, \n, \r and \\ so no value can pass for two rows or an extra column.
std::string Escaped(std::string_view text) {
    std::string out;
    // Only a lower bound: each escaped character adds one more.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            // Without this case a real tab and the two characters \t in a value would print alike;
            // now the second comes out as \\t.
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A write is only reported done when it reached the disk.
int SavedOrSay(const StoredSettings& store, const std::string& key) {
    if (store.Saved()) return 0;
    std::fprintf(stderr, "\"%s\" was not saved: %s\n", key.c_str(), store.SaveError().c_str());
    return 1;
}

}  // namespace

// ParseCommandLine has already matched the number of words to the command, so the indexing below
// stays in range. Returns 0 when done, 1 when a key is missing or an import or save fails, and 2
// for a bad number.
int RunPrefs(const Options& o) {
    StoredSettings::Open(o.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(o.dataDir));
    StoredSettings& store = StoredSettings::Current();
    const auto& a = o.prefsArgs;
    if (a[0] == "list") {
        for (const auto& e : store.List()) {
            // The kind decides which of the two value fields is printed, and the middle column
            // tells a reader which it was.
            if (e.kind == StoredSettings::Entry::Kind::Int)
                std::printf("%s\tint\t%d\n", Escaped(e.key).c_str(), e.intValue);
            else
                std::printf("%s\ttext\t%s\n", Escaped(e.key).c_str(), Escaped(e.textValue).c_str());
        }
        return 0;
    }
    // Prints the value as it is, not escaped as in `list`: there is one value and no columns to
    // protect. A missing key leaves stdout empty, so a script can tell it from an empty text.
    if (a[0] == "get") {
        for (const auto& e : store.List())
            if (e.key == a[1]) {
                if (e.kind == StoredSettings::Entry::Kind::Int)
                    std::printf("%d\n", e.intValue);
                else
                    std::printf("%s\n", e.textValue.c_str());
                return 0;
            }
        std::fprintf(stderr, "no key \"%s\"\n", a[1].c_str());
        return 1;
    }
    if (a[0] == "export") {
        std::printf("%s\n", SaveCode::Export(store).c_str());
        return 0;
    }
    if (a[0] == "import") {
        std::string error;
        size_t imported = 0;
        // Two failures are told apart: a code that is refused, with its reason, and one that was
        // read but did not reach the disk.
        if (!SaveCode::Import(store, a[1], error, &imported)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (!store.Saved()) {
            std::fprintf(stderr, "the save code was read but not saved: %s\n", store.SaveError().c_str());
            return 1;
        }
        std::printf("imported %zu values\n", imported);
        return 0;
    }
    if (a[0] == "set") {
        char* end = nullptr;
        long long v = std::strtoll(a[2].c_str(), &end, 10);
        // An empty text needs its own test, because strtoll then leaves `end` on the terminator as
        // if all had been read. errno is not needed: on overflow strtoll clamps to the long long
        // limits, which lie outside the 32-bit range anyway. 2147483647 is accepted, 2147483648
        // refused.
        if (!end || *end || a[2].empty() || v < INT32_MIN || v > INT32_MAX) {
            std::fprintf(stderr, "\"%s\" is not a 32-bit whole number (use set-text for texts)\n",
                         a[2].c_str());
            return 2;
        }
        store.SetInt(a[1], static_cast<int>(v));
        return SavedOrSay(store, a[1]);
    }
    // Only set-text is left here, since ParseCommandLine lets no other command through. The text
    // is stored as typed, even if it looks like a number.
    store.SetText(a[1], a[2]);
    return SavedOrSay(store, a[1]);
}

}  // namespace kora::app
