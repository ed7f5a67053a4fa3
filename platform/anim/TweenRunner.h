#pragma once
// Advances a world's tweens once per frame, after every OnAfterFrame (so values set by game code
// this frame are already in place), before rendering. See Tween.h for the game-facing calls.

#include <memory>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace kora {

class Component;
struct TweenState;

class TweenRunner final : public WorldSystem {
public:
    explicit TweenRunner(World& world);
    ~TweenRunner() override;
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // The runner installed on `world`, or nullptr.
    static TweenRunner* Of(World& world);

    // Takes a new tween; one on the same target field stops where it is.
    std::shared_ptr<TweenState> Add(std::shared_ptr<TweenState> tween);
    void Kill(const Component& target, bool complete);
    void KillAll(bool complete);
    size_t ActiveCount() const;

    World& GetWorld() const { return world_; }
    // The scrambled digits of text tweens: a source of their own, so UI never shifts the game's
    // random sequence.
    Random& ScrambleRandom() { return random_; }

    void OnFrameEnd(World& world) override;

private:
    World& world_;
    std::vector<std::shared_ptr<TweenState>> tweens_;
    Random random_{0x7e57};
};

}  // namespace kora
