#pragma once
// The graphics quality level, chosen from the project's qualityLevels (Low, Medium, High): shadows
// (a sun shadow map, or blob shadows under cars without one), MSAA, draw distance, resolution scale
// and per-pixel lighting (a level without it also lights the sun per vertex and filters textures
// within one mip level). Process-wide; the renderer applies a change on its next frame.

#include <string>
#include <vector>

#include "platform/core/ProjectSettings.h"

namespace kora {

class QualitySettings {
public:
    // The level in use: the one set last, else the project's defaultQualityLevel (clamped to the
    // levels there are).
    static int GetQualityLevel();
    // Clamps to the existing levels; returns the level set.
    static int SetQualityLevel(int level);
    // Back to the project default.
    static void Reset();
    // The settings of the level in use (the built-in Medium when the project lists none).
    static QualityLevel Current();
    static int LevelCount();
    static std::vector<std::string> Names();
    // Fixes the 3D view's resolution scale whatever the level says (the command line's
    // --resolution-scale); 0 or less gives the level's own back.
    static void SetResolutionScaleOverride(float scale);
    static float ResolutionScaleOverride();
    // The stored setting that keeps the level the first launch's benchmark picked; the program
    // applies it at start unless the command line fixes the level.
    static constexpr const char* kStoredKey = "GraphicsQuality";
    // True when the command line fixed the level (--quality): nothing may pick another.
    static void SetFixedByCommandLine(bool fixed);
    static bool FixedByCommandLine();
    // Grows with every change, so systems notice without comparing fields.
    static unsigned Version();
};

}  // namespace kora
