#pragma once
// On the first launch, picks the graphics quality that fits the device: while the splash shows its
// loading bar, the scenery behind it (a lit road segment) is drawn for about two seconds, a third
// of that at each quality level from the highest down, and the highest level whose frames leave
// room under the target frame time is stored under QualitySettings::kStoredKey and applied. Later
// launches start at the stored level; the graphics buttons still change it for the session. Does
// nothing headless, with --quality on the command line, or once a level is stored.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class SceneObject;

class Kora_QualityBenchmark : public Component {
public:
    Handle<SceneObject> scenery;  // baked like a road segment before it is measured
    float seconds = 2;            // real seconds, shared by the levels

    static void Fields(FieldVisitor& f, Kora_QualityBenchmark& c);

    void OnStart() override;
    void OnDisabled() override;

    // True while a benchmark runs: the splash holds the menu back until it is done.
    static bool Running() { return running_; }

    // The highest level whose median frame (ms, by level) stays within the budget share of the
    // target; level 0 when none does.
    static int PickLevel(const std::vector<float>& medianMsByLevel, float targetMs);
    static constexpr float kBudgetShare = 0.7f;  // the game's scenes cost more than the splash's

private:
    Routine Measure();
    inline static bool running_ = false;
    bool dynamicWasOn_ = false;
};

}  // namespace kora
