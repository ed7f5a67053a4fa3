#pragma once
// The engine's voice: an AudioSource on the car (or a child) whose pitch and volume follow the
// VehicleController's revs and throttle through its engine sound hook. Put it beside the controller:
//   { "type": "VehicleEngineSound", "clip": "EngineHum", "volume": 0.6 }
// It makes its own looping 3D source on a child "Engine Sound" unless `source` names one.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace kora {

class AudioSource;
class VehicleController;

class VehicleEngineSound final : public Component {
public:
    Handle<AudioSource> source;     // empty: made at start on a child "Engine Sound"
    std::string clip = "EngineHum"; // loop played by a made source
    float volume = 0.6f;            // at full throttle; idle is 40 % of it
    float minDistance = 2;          // metres, for a made source
    float maxDistance = 45;

    static void Fields(FieldVisitor& f, VehicleEngineSound& s);

    void OnStart() override;
    void OnDisabled() override;
    void OnEnabled() override;

private:
    void Hook();
    Handle<VehicleController> vehicle_;
};

}  // namespace kora
