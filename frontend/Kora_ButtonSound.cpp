/*
 * Hooks a click listener onto the button at creation, and each click then makes a new menu sound.
 * Without a Button nothing is hooked up.
 */
#include "frontend/Kora_ButtonSound.h"

#include "frontend/MenuSound.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_Properties.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_ButtonSound);

void Kora_ButtonSound::OnCreated() {
    Button* button = GetComponent<Button>();
    if (!button) return;
    // The listener captures a handle, not this, so it can check that the component still exists.
    Handle<Kora_ButtonSound> self(this);
    button->AddListener([self] {
        if (Kora_ButtonSound* s = self.Get()) s->PlayClick();
    });
}

void Kora_ButtonSound::PlayClick() { MakeMenuSound(GetWorld(), GameProperties().buttonClickAudioClip, true); }

}  // namespace kora
