/*
 * Finds clips by name, reads them from JSON and shares the prepared result. Get answers from a
 * static map that remembers failures as well as clips; for a new name it checks the name and the
 * file, then hands over to Load. Load tests size, syntax and fields in turn and stops at the first
 * stage that fails. Neither the map nor its users here take a lock, so callers must not use it
 * from several threads at once.
 */
#include "platform/anim/AnimationLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/FieldJson.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace kora {
namespace {
struct Entry {
    std::shared_ptr<const AnimationClip> clip;  // nullptr when loading failed
    std::string error;
};
// The map is created on the first call, so it is ready however early a caller asks.
std::map<std::string, Entry, std::less<>>& Entries() {  // key: contentDir + "|" + name
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationLibrary::Load(const std::string& path, std::string* error) {
    // Every failure in Load leaves through here, which puts the path in front of the message and
    // accepts a null error.
    auto fail = [&](const std::string& message) -> std::shared_ptr<const AnimationClip> {
        if (error) *error = path + ": " + message;
        return nullptr;
    };
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read (" + ec.message() + ")");
    // Tested before reading, so an oversized file never enters memory. The limit is 8 << 20 =
    // 8388608 bytes, and a file of exactly that size passes.
    if (size > kMaxFileBytes) return fail("is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::stringstream text;
    text << in.rdbuf();

    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    // With exceptions turned off, a syntax error comes back as a discarded value.
    if (doc.is_discarded()) return fail("is not valid JSON");
    if (!doc.is_object()) return fail("expected a clip object { \"curves\": [...] }, found " + DescribeJson(doc));

    AnimationClip clip;
    std::vector<FieldError> errors;
    std::vector<PendingRef> refs;  // clips hold no references
    FieldReader reader(doc, "", errors, refs);
    AnimationClip::Fields(reader, clip);
    reader.Finish("AnimationClip");
    if (!errors.empty()) {
        // Only the first error is spelled out; three errors end in "(and 2 more)".
        const FieldError& e = errors.front();
        std::string more = errors.size() > 1 ? " (and " + std::to_string(errors.size() - 1) + " more)" : "";
        return fail(e.path + ": " + e.message + more);
    }
    // The file name replaces any "name" inside the record, so the clip's name matches the one it
    // is requested by.
    clip.name = std::filesystem::path(path).stem().string();
    return AnimationClip::Prepare(std::move(clip));
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Get(const std::string& contentDir, std::string_view name,
                                                           std::string* error) {
    auto& entries = Entries();
    // The directory is part of the key, so equal names in two content directories stay separate.
    std::string key = contentDir + "|" + std::string(name);
    if (auto it = entries.find(key); it != entries.end()) {
        if (!it->second.clip && error) *error = it->second.error;
        return it->second.clip;
    }
    Entry entry;
    std::string path = contentDir + "/animations/" + std::string(name) + ".json";
    if (!Content::IsPlainName(name)) {
        entry.error = "\"" + std::string(name) + "\" is not a clip name (letters, digits, _ - and spaces)";
    } else if (!std::filesystem::exists(path)) {
        entry.error = "no clip named \"" + std::string(name) + "\" (" + path + " is missing)";
    } else {
        entry.clip = Load(path, &entry.error);
    }
    if (!entry.clip) Log(entry.error);
    // Copied out before the entry is moved into the map, which takes its text away.
    if (error && !entry.clip) *error = entry.error;
    auto& stored = entries[key] = std::move(entry);
    return stored.clip;
}

std::vector<std::string> AnimationLibrary::List(const std::string& contentDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A directory that cannot be opened sets ec and gives an empty list instead of throwing.
    for (const auto& e : std::filesystem::directory_iterator(contentDir + "/animations", ec))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

// Clips already handed out live on through their shared pointers; names that failed before are
// tried again.
void AnimationLibrary::Clear() { Entries().clear(); }

}  // namespace kora
