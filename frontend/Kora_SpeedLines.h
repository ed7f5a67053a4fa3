#pragma once
// Speed lines while the player's car boosts: streaks that rush out of a ring around the view's
// centre towards the screen's edges, over the sky and the roadside, leaving the road ahead clear
// (streaks in the road's sector would also sink into the tarmac and vanish). Sits on an object under the
// driving camera beside a local-space particle system (spark sprites, additive); this component
// places each streak, the system draws and fades it.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class ParticleSystem;

class Kora_SpeedLines : public Component {
public:
    Handle<ParticleSystem> lines;  // found on the same object when empty
    float linesPerSecond = 70;
    float ahead = 14;              // metres in front of the camera where a streak starts
    float innerRadius = 4.5f;      // metres off the view axis: the clear middle
    float outerRadius = 9;
    float rushSpeed = 30;          // m/s towards the camera
    float spreadSpeed = 26;        // m/s away from the view axis (the streak's length on screen)
    float bottomGap = 110;         // degrees of the ring, centred straight down, left empty
    bool rushing = false;          // state: the car boosts

    static void Fields(FieldVisitor& f, Kora_SpeedLines& c);

    void OnCreated() override;
    void OnFrame() override;

private:
    float Random01();
    float carry_ = 0;
    unsigned rng_ = 0x2545F491u;
};

}  // namespace kora
