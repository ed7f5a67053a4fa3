/*
 * Supplies project defaults, reads overrides from a JSON file and answers lookups between names
 * and indexes. Load starts from the constructor's defaults and applies the file key by key, so
 * keys left out keep their default. The first problem ends the load with a message and no
 * settings. Layers are applied before anything else because collision pairs are looked up by layer
 * name, and the default quality level is checked last, when the final list is known.
 */
#include "platform/core/ProjectSettings.h"

#include <nlohmann/json.hpp>

#include "platform/core/FieldJson.h"
#include "platform/core/FileRead.h"

namespace kora {

using nlohmann::json;

namespace {
// 4u << 20 is 4,194,304 bytes, the limit handed to ReadWholeFile.
constexpr size_t kMaxFileBytes = 4u << 20;  // a few kilobytes in practice
}  // namespace

ProjectSettings::ProjectSettings() {
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    // All 32 bits set in each entry: every pair of layers collides until a file says otherwise.
    collisionMask.fill(~0u);
    qualityLevels = {
        {"Low", false, 0, 150, 0.75f, false},
        {"Medium", true, 0, 300, 1.0f, true},
        {"High", true, 4, 600, 1.0f, true},
    };
}

// Unused slots are skipped, so an empty name gives -1 rather than the first free slot. If two
// layers share a name, the lower index wins.
int ProjectSettings::LayerIndex(std::string_view name) const {
    for (int i = 0; i < 32; ++i)
        if (!layers[i].empty() && layers[i] == name) return i;
    return -1;
}

const std::string& ProjectSettings::LayerName(int index) const {
    // The function returns a reference, so an index out of range needs an empty string that
    // outlives the call.
    static const std::string none;
    return index >= 0 && index < 32 ? layers[index] : none;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    if (tag == "Untagged") return true;
    for (const auto& t : tags)
        if (t == tag) return true;
    return false;
}

// A scene listed twice gets the index of its first entry.
int ProjectSettings::BuildIndex(std::string_view scene) const {
    for (size_t i = 0; i < buildList.size(); ++i)
        if (buildList[i] == scene) return static_cast<int>(i);
    return -1;
}

std::string ProjectSettings::SceneFile(std::string_view scene) const {
    auto it = sceneFiles.find(scene);
    return it != sceneFiles.end() ? it->second : std::string(scene);
}

// Searches the values, in scene-name order; if two scenes share a file, the name that sorts first
// is returned.
std::string ProjectSettings::SceneOfFile(std::string_view fileName) const {
    for (const auto& [scene, file] : sceneFiles)
        if (file == fileName) return scene;
    return std::string(fileName);
}

std::optional<ProjectSettings> ProjectSettings::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadWholeFile(path, kMaxFileBytes, text, error)) return std::nullopt;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        error = path + ": malformed JSON: " + e.what();
        return std::nullopt;
    }
    // Returns nullopt so that a check can set the message and leave Load in one statement.
    auto fail = [&](const std::string& where, const std::string& what) {
        error = path + ": " + where + ": " + what;
        return std::nullopt;
    };
    if (!doc.is_object()) return fail("/", "expected one JSON object");

    ProjectSettings s;
    // Layers first: the collision pairs name them, and keys come back sorted, not in file order.
    std::vector<std::pair<std::string, const json*>> keys;
    if (doc.contains("layers")) keys.emplace_back("layers", &doc["layers"]);
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "layers") keys.emplace_back(it.key(), &it.value());
    for (const auto& [key, value] : keys) {
        const json& v = *value;
        if (key == "buildList") {
            if (!v.is_array()) return fail("/buildList", "expected a list of scene names");
            s.buildList.clear();
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string()) return fail("/buildList/" + std::to_string(i), "expected a scene name");
                s.buildList.push_back(v[i].get<std::string>());
            }
        } else if (key == "sceneFiles") {
            if (!v.is_object()) return fail("/sceneFiles", "expected { \"scene name\": \"file name\" }");
            for (auto f = v.begin(); f != v.end(); ++f) {
                const std::string file = f.value().is_string() ? f.value().get<std::string>() : std::string();
                // A plain name only: the file stays inside content/scenes.
                if (file.empty() || file.find_first_of("/\\") != std::string::npos || file == "." || file == "..")
                    return fail("/sceneFiles/" + f.key(), "expected a file name without folders, got " + DescribeJson(f.value()));
                s.sceneFiles[f.key()] = file;
            }
        } else if (key == "layers") {
            if (!v.is_object()) return fail("/layers", "expected { \"index\": \"name\" }");
            // Replaces just the slots the file names; giving "8" leaves the built-in names at 0,
            // 1, 2, 4 and 5 in place.
            for (auto l = v.begin(); l != v.end(); ++l) {
                int index = -1;
                try {
                    index = std::stoi(l.key());
                } catch (...) {
                }
                // Converting back catches what stoi lets through: "3x" and "03" both parse as 3
                // but differ from "3". Text with no number leaves index at -1.
                if (index < 0 || index > 31 || std::to_string(index) != l.key())
                    return fail("/layers/" + l.key(), "a layer index is 0..31");
                if (!l.value().is_string()) return fail("/layers/" + l.key(), "expected a layer name");
                s.layers[index] = l.value().get<std::string>();
            }
        } else if (key == "tags") {
            if (!v.is_array()) return fail("/tags", "expected a list of tag names");
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string()) return fail("/tags/" + std::to_string(i), "expected a tag name");
                s.tags.push_back(v[i].get<std::string>());
            }
        } else if (key == "ignoreCollisions") {
            // Pairs of layer names that pass through each other.
            if (!v.is_array()) return fail("/ignoreCollisions", "expected [[\"LayerA\", \"LayerB\"], ...]");
            for (size_t i = 0; i < v.size(); ++i) {
                const json& pair = v[i];
                std::string where = "/ignoreCollisions/" + std::to_string(i);
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                    return fail(where, "expected two layer names");
                int a = s.LayerIndex(pair[0].get<std::string>()), b = s.LayerIndex(pair[1].get<std::string>());
                if (a < 0 || b < 0) return fail(where, "unknown layer in " + DescribeJson(pair));
                // Both entries are cleared because LayersCollide reads just the entry of its first
                // argument. For layers 4 and 5, entry 4 loses bit 5 (value 32) and entry 5 loses
                // bit 4 (value 16).
                s.collisionMask[a] &= ~(1u << b);
                s.collisionMask[b] &= ~(1u << a);
            }
        } else if (key == "qualityLevels") {
            if (!v.is_array() || v.empty()) return fail("/qualityLevels", "expected a non-empty list");
            // A list in the file replaces the three defaults as a whole instead of adding to them.
            s.qualityLevels.clear();
            for (size_t i = 0; i < v.size(); ++i) {
                const json& q = v[i];
                std::string where = "/qualityLevels/" + std::to_string(i);
                if (!q.is_object()) return fail(where, "expected a quality level object");
                QualityLevel level;
                try {
                    // An absent field takes the QualityLevel default, not that of a built-in
                    // level; a value of the wrong type throws and is reported with the entry's
                    // path.
                    level.name = q.value("name", level.name);
                    level.shadows = q.value("shadows", level.shadows);
                    level.antiAliasing = q.value("antiAliasing", level.antiAliasing);
                    level.drawDistance = q.value("drawDistance", level.drawDistance);
                    level.resolutionScale = q.value("resolutionScale", level.resolutionScale);
                    level.perPixelLighting = q.value("perPixelLighting", level.perPixelLighting);
                } catch (const json::exception& e) {
                    return fail(where, std::string("bad value: ") + e.what());
                }
                s.qualityLevels.push_back(level);
            }
        } else if (key == "defaultQualityLevel") {
            if (!v.is_number_integer()) return fail("/defaultQualityLevel", "expected a whole number");
            s.defaultQualityLevel = v.get<int>();
        } else if (key == "fixedStepSeconds") {
            // Zero is refused and 0.1 accepted; the test uses double, before the value is narrowed
            // to float.
            if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 0.1)
                return fail("/fixedStepSeconds", "expected a number in (0, 0.1]");
            s.fixedStepSeconds = v.get<float>();
        } else if (key == "maxStepsPerFrame") {
            if (!v.is_number_integer() || v.get<int>() < 1) return fail("/maxStepsPerFrame", "expected a whole number >= 1");
            s.maxStepsPerFrame = v.get<int>();
        } else if (key == "input") {
            if (!v.is_object()) return fail("/input", "expected { \"Action\": [\"Key\", ...] }");
            for (auto a = v.begin(); a != v.end(); ++a) {
                if (!a.value().is_array()) return fail("/input/" + a.key(), "expected a list of key names");
                // An action with an empty list still gets an entry, with no inputs.
                auto& list = s.inputBindings[a.key()];
                for (const auto& k : a.value()) {
                    if (!k.is_string()) return fail("/input/" + a.key(), "expected key names");
                    list.push_back(k.get<std::string>());
                }
            }
        } else if (key != "comment") {
            // Unknown keys stop the load, so a misspelt setting is not silently ignored; "comment"
            // is let through for notes.
            return fail("/" + key, "unknown key \"" + key + "\"");
        }
    }
    // Waits until the loop is done because either key may be absent. With one level in the file
    // and no "defaultQualityLevel", the default 1 is not below the size 1 and the load fails.
    if (s.defaultQualityLevel < 0 || s.defaultQualityLevel >= static_cast<int>(s.qualityLevels.size()))
        return fail("/defaultQualityLevel", "no quality level " + std::to_string(s.defaultQualityLevel));
    return s;
}

}  // namespace kora
