// `kora prefs ...`: a developer's window into the stored settings.
#include <cstdio>
#include <cstdlib>

#include "apps/kora/Programs.h"
#include "platform/storage/StoredSettings.h"

namespace kora::app {

int RunPrefs(const Options& o) {
    StoredSettings::Open(o.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(o.dataDir));
    StoredSettings& store = StoredSettings::Current();
    const auto& a = o.prefsArgs;
    if (a[0] == "list") {
        for (const auto& e : store.List()) {
            if (e.kind == StoredSettings::Entry::Kind::Int)
                std::printf("%s\tint\t%d\n", e.key.c_str(), e.intValue);
            else
                std::printf("%s\ttext\t%s\n", e.key.c_str(), e.textValue.c_str());
        }
        return 0;
    }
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
    if (a[0] == "set") {
        char* end = nullptr;
        long long v = std::strtoll(a[2].c_str(), &end, 10);
        if (!end || *end || a[2].empty() || v < INT32_MIN || v > INT32_MAX) {
            std::fprintf(stderr, "\"%s\" is not a 32-bit whole number (use set-text for texts)\n", a[2].c_str());
            return 2;
        }
        store.SetInt(a[1], static_cast<int>(v));
        return 0;
    }
    store.SetText(a[1], a[2]);
    return 0;
}

}  // namespace kora::app
