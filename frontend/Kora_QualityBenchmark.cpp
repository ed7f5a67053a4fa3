/*
 * Times each quality level in turn and keeps the best one that fits. OnStart decides whether to
 * measure at all and starts the Measure routine, which works through the levels over many frames
 * and gives their median frame times to PickLevel. The running_ flag is up, and dynamic resolution
 * off, until the routine ends or OnDisabled cuts it short.
 */
#include "frontend/Kora_QualityBenchmark.h"

#include <algorithm>
#include <string>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/LightmapBaker.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_QualityBenchmark);

void Kora_QualityBenchmark::Fields(FieldVisitor& f, Kora_QualityBenchmark& c) {
    f("scenery", c.scenery);
    f("seconds", c.seconds);
}

int Kora_QualityBenchmark::PickLevel(const std::vector<float>& medianMsByLevel, float targetMs) {
    // Level 0 is the fallback and is not tested. At a 60 fps target the budget is 16.67 * 0.7 =
    // 11.67 ms, so medians of 5, 9 and 14 ms pick level 1. A median of 0 means no frame was
    // measured and cannot win.
    for (int level = static_cast<int>(medianMsByLevel.size()) - 1; level > 0; --level) {
        float ms = medianMsByLevel[static_cast<size_t>(level)];
        if (ms > 0 && ms <= targetMs * kBudgetShare) return level;
    }
    return 0;
}

void Kora_QualityBenchmark::OnStart() {
    RenderSystem* renderer = RenderSystem::Of(GetWorld());
    if (!renderer || renderer->IsHeadless() || QualitySettings::FixedByCommandLine() ||
        StoredSettings::Current().HasKey(QualitySettings::kStoredKey) || QualitySettings::LevelCount() == 0)
        return;
    if (SceneObject* s = scenery.Get()) LightmapBaker::Bake(*s, {});
    running_ = true;
    dynamicWasOn_ = renderer->DynamicResolutionOn();
    renderer->SetDynamicResolution(false);  // each level at its own scale
    StartRoutine("Measure", Measure());
}

void Kora_QualityBenchmark::OnDisabled() {
    // Gone before the end (the scene changed): nothing is stored, the next launch measures again.
    if (!running_) return;
    // The flag is static and outlives this component, so without this Running() would stay true.
    running_ = false;
    if (RenderSystem* r = RenderSystem::Of(GetWorld())) r->SetDynamicResolution(dynamicWasOn_);
}

Routine Kora_QualityBenchmark::Measure() {
    World& world = GetWorld();
    RenderSystem* renderer = RenderSystem::Of(world);
    const int levels = QualitySettings::LevelCount();
    // Two seconds over 3 levels give 0.67 s each; with 20 levels the 0.2 s floor applies and the
    // run takes longer than `seconds`.
    const double share = std::max(0.2, static_cast<double>(seconds) / levels);
    std::vector<float> medians(static_cast<size_t>(levels), 0.0f);
    for (int level = levels - 1; level >= 0; --level) {
        QualitySettings::SetQualityLevel(level);
        // The deadline is set before the warm-up frames, so they use up part of the level's share;
        // if they use all of it, the median stays 0.
        const double until = world.time.unscaledTime + share;
        for (int i = 0; i < 3; ++i) co_await WaitFrame();  // shaders and targets of the level get made
        std::vector<float> frames;
        while (world.time.unscaledTime < until) {
            co_await WaitFrame();
            frames.push_back(static_cast<float>(renderer->Stats().frameMs));
        }
        if (!frames.empty()) {
            // Puts the middle value in place without sorting the rest; of 4 frames it takes the
            // third smallest. A few slow frames barely move a median.
            std::nth_element(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2), frames.end());
            medians[static_cast<size_t>(level)] = frames[frames.size() / 2];
        }
    }
    // The floor of 1 keeps a target rate of 0 or below from giving an infinite or negative time.
    const float targetMs = 1000.0f / static_cast<float>(std::max(world.time.targetFrameRate, 1));
    const int pick = PickLevel(medians, targetMs);
    QualitySettings::SetQualityLevel(pick);
    StoredSettings::Current().SetInt(QualitySettings::kStoredKey, pick);
    running_ = false;
    renderer->SetDynamicResolution(dynamicWasOn_);
    std::string figures;
    for (int level = 0; level < levels; ++level)
        figures += (level ? ", " : "") + std::to_string(level) + ": " +
                   std::to_string(static_cast<int>(medians[static_cast<size_t>(level)] + 0.5f)) + " ms";
    Log("Quality benchmark: median frame by level " + figures + "; picked " + std::to_string(pick) + " (" +
        QualitySettings::Names()[static_cast<size_t>(pick)] + ")");
}

}  // namespace kora
