#pragma once
// Draws what the local stand-ins show over every scene: the current toast, and the local game
// service's achievements and leaderboard screens while one is open. It also moves their clocks
// on every frame (real time, so answers and toasts keep coming while the game is paused).
// Components that use these services call Ensure once; it survives scene loads.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/services/LocalGameService.h"

namespace kora {

class World;

class LocalServicesOverlay : public Component {
public:
    // The overlay of `world`, created (surviving scene loads) when there is none.
    static LocalServicesOverlay& Ensure(World& world);

    void OnFrame() override;
    void OnGui() override;

private:
    void DrawToast();
    void DrawScreen();

    LocalGameService::Screen shown_ = LocalGameService::Screen::None;
    // Read when a screen opens, not every frame, so a bad stored list is reported once.
    std::vector<LocalGameService::Achievement> achievements_;
    std::vector<int64_t> scores_;
};

}  // namespace kora
