#pragma once
// A display view: the camera turns slowly around its target by itself, always looking at it, and
// eases into the motion (the angles are smoothed from 0). The yaw advances 20 degrees per game
// second plus xSpeed * 0.02 degrees per frame, so the menu fixes its frame rate (50).

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class Transform;

class Kora_OrbitCamera : public Component {
public:
    Handle<Transform> target;  // the point orbited; empty: the camera stays still
    float distance = 10;       // orbit radius, metres
    float xSpeed = 5;          // extra yaw per frame, in hundredths of a degree
    float ySpeed = 120;        // kept for the designer; read by nothing
    float yMinLimit = -20;     // lowest pitch, degrees
    float yMaxLimit = 80;      // highest pitch, degrees
    float x = 0, y = 0;        // wanted yaw and pitch, degrees (from the start rotation)
    float smoothX = 0, smoothY = 0;  // current yaw and pitch, degrees

    static void Fields(FieldVisitor& f, Kora_OrbitCamera& c);

    static float ClampAngle(float angle, float min, float max);

    void OnStart() override;
    void OnAfterFrame() override;
};

}  // namespace kora
