#pragma once
// Builds scene objects from a scene or prefab file, checking every value on the way. Nothing it builds
// belongs to a world until the caller adopts it, so a bad file leaves the running scene untouched.
//
// Scene file:  { "objects": [ OBJECT, ... ] }
// Prefab file: { "root": OBJECT }
// OBJECT: { "name", "tag", "layer", "active", "position", "rotation" (Euler degrees), "scale",
//           "components": [ { "type": "Name", field: value, ... } ], "children": [ OBJECT ] }
//      or { "prefab": "Name", the same header keys to override, "overrides": {
//           "Child/Path:ComponentType": { field: value } }, extra "components" and "children" }
// References are paths: in a scene from a root object ("Car/Body"), in a prefab from its root
// ("" or "." for the root itself); ":Type" picks a component; "prefab:Name" names a template.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace kora {

struct ProjectSettings;

class SceneBuilder {
public:
    enum class Kind { Scene, Prefab };

    SceneBuilder(std::string filePath, Kind kind, const ProjectSettings& settings, std::string contentDir);
    ~SceneBuilder();

    // Reads and parses the file; false when it cannot (see Error()).
    bool Parse();
    // Parses text instead of a file (the fuzzer, tests); `filePath` still names it in messages.
    bool ParseText(const std::string& text);
    // Builds up to `maxObjects` top-level objects; returns true once everything is built and every
    // reference resolved, or the build failed.
    bool Step(size_t maxObjects);
    bool BuildAll() { return Step(SIZE_MAX) && !Failed(); }

    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }
    float Progress() const;  // 0..1 of the objects built
    size_t Total() const;    // top-level objects in the file
    std::vector<std::unique_ptr<SceneObject>> TakeRoots();

    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxFileBytes = 32u << 20;

private:
    struct State;
    std::unique_ptr<State> s_;
    std::string error_;
};

}  // namespace kora
