/*
 * Trails a car smoothly: OnStart may replace the scene's target using the stored number, and
 * OnAfterFrame then moves the camera part of the way to its follow pose.
 */
#include "cameras/SmoothFollow.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/core/Transform.h"
#include "platform/storage/StoredSettings.h"

namespace kora {

KORA_REGISTER_COMPONENT(SmoothFollow);

void SmoothFollow::Fields(FieldVisitor& f, SmoothFollow& c) {
    f("target", c.target);
    f("distance", c.distance);
    f("height", c.height);
    f("heightDamping", c.heightDamping);
    f("rotationDamping", c.rotationDamping);
    f("vehicles", c.vehicles);
}

void SmoothFollow::OnStart() {
    const int n = StoredSettings::Current().GetInt(kVehicleKey, 0);
    // Stored 1 picks vehicles[0]; the default 0 fails the range check and keeps the scene's
    // target.
    if (n >= 1 && n <= static_cast<int>(vehicles.size())) target = vehicles[static_cast<size_t>(n - 1)];
}

void SmoothFollow::OnAfterFrame() {
    const Transform* car = target.Get();
    if (!car) return;
    const float dt = Time().deltaTime;
    Transform& self = GetTransform();
    const Vector3 carPosition = car->Position();

    const float wantedYaw = car->EulerAngles().y;
    const float wantedHeight = carPosition.y + height;
    // Closes rotationDamping * dt of the angle gap: 3 per second at dt 0.02 covers 6 percent.
    const float yaw = Mathf::LerpAngle(self.EulerAngles().y, wantedYaw, rotationDamping * dt);
    const float y = Mathf::Lerp(self.Position().y, wantedHeight, heightDamping * dt);

    Vector3 position = carPosition - Quaternion::Euler(0, yaw, 0) * Vector3{0, 0, 1} * distance;
    // Overrides the height that came with carPosition, so the car's vertical jumps reach the
    // camera damped.
    position.y = y;
    self.SetPosition(position);
    self.LookAt(carPosition);
}

}  // namespace kora
