#pragma once
// Marks where the player hears from: put one on the camera. With several enabled in a world, the one
// enabled most recently is used; with none, the world origin facing +Z.
//
// A chase camera sits metres behind the car it follows, and from there the car's own sounds (a
// pickup, a warning, its engine) would be distant. Set `hearFrom` to the car: the listener then
// hears from the car's place while facing the camera's way (level, without the camera's pitch or
// roll), so the car's sounds play at their own volume and the world is heard around the car as the
// screen shows it. Menus and showrooms leave it empty and hear from the camera.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Transform;

class AudioListener : public Component {
public:
    Handle<Transform> hearFrom;  // empty: hear from this object

    static void Fields(FieldVisitor& f, AudioListener& l);

    // The listener of a world, or nullptr when it has none enabled.
    static AudioListener* Active(const World& world);

    // Where sounds are heard from and which way is ahead, as described above.
    Vector3 HearingPosition() const;
    Quaternion HearingRotation() const;

    ~AudioListener() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static std::vector<AudioListener*>& Enabled();
};

}  // namespace kora
