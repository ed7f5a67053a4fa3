/*
 * Keeps the chosen level and a scale override in process-wide variables, but looks the level list
 * up in the current world on each call. Reads therefore clamp the level again, as the list may
 * have changed since it was set. Changes to either value bump one shared counter.
 */
#include "platform/render/QualitySettings.h"

#include "platform/core/World.h"

namespace kora {

namespace {
int gLevel = -1;  // -1: not chosen, use the project default
unsigned gVersion = 1;
float gScaleOverride = 0;  // 0: the level's own
bool gFixed = false;

// Points into the current world's settings, so don't keep the result; without a world it is null
// and defaultLevel stays untouched.
const std::vector<QualityLevel>* Levels(int* defaultLevel) {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    if (defaultLevel) *defaultLevel = w->settings.defaultQualityLevel;
    return &w->settings.qualityLevels;
}
}  // namespace

int QualitySettings::GetQualityLevel() {
    int def = 1;
    const auto* levels = Levels(&def);
    int n = levels ? static_cast<int>(levels->size()) : 0;
    if (n == 0) return 0;
    return Mathf::Clamp(gLevel < 0 ? def : gLevel, 0, n - 1);
}

int QualitySettings::SetQualityLevel(int level) {
    int n = LevelCount();
    int clamped = n == 0 ? 0 : Mathf::Clamp(level, 0, n - 1);
    // Compares with the raw gLevel, so explicitly choosing the default level still counts as a
    // change from -1.
    if (clamped != gLevel) {
        gLevel = clamped;
        ++gVersion;
    }
    return clamped;
}

void QualitySettings::Reset() {
    gLevel = -1;
    ++gVersion;
}

QualityLevel QualitySettings::Current() {
    const auto* levels = Levels(nullptr);
    QualityLevel q = levels && !levels->empty() ? (*levels)[static_cast<size_t>(GetQualityLevel())] : QualityLevel{};
    // q is a copy, so the override leaves the project's own level as it was.
    if (gScaleOverride > 0) q.resolutionScale = gScaleOverride;
    return q;
}

int QualitySettings::LevelCount() {
    const auto* levels = Levels(nullptr);
    return levels ? static_cast<int>(levels->size()) : 0;
}

std::vector<std::string> QualitySettings::Names() {
    std::vector<std::string> out;
    if (const auto* levels = Levels(nullptr))
        for (const auto& l : *levels) out.push_back(l.name);
    return out;
}

void QualitySettings::SetResolutionScaleOverride(float scale) {
    // 0.1 becomes 0.25 and 2 becomes 1, while -1 becomes 0, which turns the override off.
    float s = scale > 0 ? Mathf::Clamp(scale, 0.25f, 1.0f) : 0.0f;
    if (s != gScaleOverride) {
        gScaleOverride = s;
        ++gVersion;
    }
}

float QualitySettings::ResolutionScaleOverride() { return gScaleOverride; }

void QualitySettings::SetFixedByCommandLine(bool fixed) { gFixed = fixed; }
bool QualitySettings::FixedByCommandLine() { return gFixed; }

unsigned QualitySettings::Version() { return gVersion; }

}  // namespace kora
