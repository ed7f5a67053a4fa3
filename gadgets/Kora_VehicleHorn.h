#pragma once
// The horn of a gadget car: the "Horn" message (the on-screen horn button) or a key of the "Horn"
// binding sounds `clip` from the car's own audio source. With `siren` set the horn switches the
// police lights' siren pattern and its wail on and off instead.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class AudioSource;
class Kora_LightsSiren;

class Kora_VehicleHorn : public Component {
public:
    std::string clip = "Horn";          // played once per press
    Handle<Kora_LightsSiren> siren;     // empty: a plain horn
    std::string sirenClip = "Siren";    // looped while the siren is on

    static void Fields(FieldVisitor& f, Kora_VehicleHorn& c);

    void OnCreated() override;
    void OnFrame() override;
    void Sound();
    bool SirenOn() const;

private:
    Handle<AudioSource> wail_;
};

}  // namespace kora
