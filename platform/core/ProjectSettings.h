#pragma once
// The project settings file (content/project.json): the build list of scenes, the 32 layers, the
// tags, which layer pairs collide, the quality levels, the timing and the input bindings.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kora {

struct QualityLevel {
    std::string name = "Medium";
    bool shadows = true;
    int antiAliasing = 0;           // MSAA samples: 0, 2, 4
    float drawDistance = 300;       // metres
    float resolutionScale = 1;      // 0.5..1 of the window
    bool perPixelLighting = true;
};

struct ProjectSettings {
    std::vector<std::string> buildList;        // scene names; index = build index
    // Scene name → file name in content/scenes (without ".json") where the two differ, e.g. a
    // scene whose name holds a space: {"Game Over": "GameOver"}. Others are stored under their name.
    std::map<std::string, std::string, std::less<>> sceneFiles;
    std::array<std::string, 32> layers;        // "" for an unused layer
    std::vector<std::string> tags;             // besides the built-in "Untagged"
    std::array<unsigned, 32> collisionMask{};  // bit j of entry i: layers i and j collide
    std::vector<QualityLevel> qualityLevels;
    int defaultQualityLevel = 1;
    float fixedStepSeconds = 0.02f;
    int maxStepsPerFrame = 8;
    // Driving and menu actions to the inputs that trigger them: key names, or "axis:NAME" /
    // "axis:-NAME" for a gamepad axis and its negative side.
    std::map<std::string, std::vector<std::string>> inputBindings;

    static constexpr int kIgnoreRaycastLayer = 2;

    // Defaults: the built-in layers and everything colliding.
    ProjectSettings();

    // Reads a project file. On failure returns nothing and sets `error` to a message naming the file,
    // the JSON path and the bad value.
    static std::optional<ProjectSettings> Load(const std::string& path, std::string& error);

    int LayerIndex(std::string_view name) const;  // -1 for an unknown layer
    const std::string& LayerName(int index) const;
    bool HasTag(std::string_view tag) const;
    int BuildIndex(std::string_view scene) const;  // -1 when not in the build list
    std::string SceneFile(std::string_view scene) const;        // the file name of a scene
    std::string SceneOfFile(std::string_view fileName) const;   // and back
    bool LayersCollide(int a, int b) const { return (collisionMask[a & 31] >> (b & 31)) & 1u; }
    // Mask of every layer except those named; for ray casts ("all but ignore raycast").
    unsigned AllLayersExcept(int layer) const { return ~(1u << layer); }
};

}  // namespace kora
