#pragma once
// Night ambience: a wolf every 20 whole seconds of game time and an owl every 28, each on a
// short-lived quiet source, never two of the same at once.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class AudioSource;

class Kora_SFXAmbient : public Component {
public:
    std::string wolfSound, owlSound;  // clip names
    Handle<AudioSource> wolfSource, owlSource;  // the sources last made for them

    static void Fields(FieldVisitor& f, Kora_SFXAmbient& c);

    void OnFrame() override;

private:
    AudioSource* Make(const std::string& clip);
};

}  // namespace kora
