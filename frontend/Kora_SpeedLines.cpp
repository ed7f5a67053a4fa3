/*
 * Emits streaks while the player's car has its nitro active. Each frame OnFrame follows the chain
 * from gameplay handler to player to car, adds the frame's share of streaks to a running
 * remainder, and places the whole ones at random on a ring. A missing link in that chain counts as
 * not boosting.
 */
#include "frontend/Kora_SpeedLines.h"

#include <algorithm>
#include <cmath>

#include "gameplay/Kora_GameplayHandler.h"
#include "gameplay/Kora_PlayerHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_SpeedLines);

void Kora_SpeedLines::Fields(FieldVisitor& f, Kora_SpeedLines& c) {
    f("lines", c.lines);
    f("linesPerSecond", c.linesPerSecond);
    f("ahead", c.ahead);
    f("innerRadius", c.innerRadius);
    f("outerRadius", c.outerRadius);
    f("rushSpeed", c.rushSpeed);
    f("spreadSpeed", c.spreadSpeed);
    f("bottomGap", c.bottomGap);
    f("rushing", c.rushing);
}

void Kora_SpeedLines::OnCreated() {
    if (!lines) lines = Owner().GetComponent<ParticleSystem>();
}

// Its own sequence: the look of an effect never shifts the world's seeded random numbers.
float Kora_SpeedLines::Random01() {
    // A xorshift step: a state that is not zero never becomes zero, so the seed must not be 0.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The 24 bits kept fit a float exactly, so the result stays below 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void Kora_SpeedLines::OnFrame() {
    Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    const Kora_PlayerHandler* player = game ? game->playerHandler.Get() : nullptr;
    const auto* car = player ? player->Owner().GetComponent<VehicleController>() : nullptr;
    rushing = car && car->nitroActive;
    ParticleSystem* system = lines.Get();
    if (!system || !rushing) {
        carry_ = 0;
        return;
    }
    // At 70 lines per second a 0.02 s frame adds 1.4: one streak now, 0.4 carried on.
    carry_ += std::max(linesPerSecond, 0.0f) * Time().deltaTime;
    const int count = std::min(static_cast<int>(carry_), 16);
    // Drops the whole part even beyond the cap of 16, so a long frame leaves no backlog.
    carry_ -= std::floor(carry_);
    for (int i = 0; i < count; ++i) {
        // Around the ring from one edge of the gap below the view axis to the other.
        const float gap = Mathf::Clamp(bottomGap, 0.0f, 359.0f) * kDegToRad;
        // Straight down is -90 degrees; a gap of 110 gives angles from -35 to 215.
        const float angle = -kPi * 0.5f + gap * 0.5f + Random01() * (2 * kPi - gap);
        const float radius = Mathf::Lerp(innerRadius, outerRadius, Random01());
        const Vector3 out{std::cos(angle), std::sin(angle), 0};
        system->EmitAt(out * radius + Vector3{0, 0, ahead}, out * spreadSpeed + Vector3{0, 0, -rushSpeed});
    }
}

}  // namespace kora
