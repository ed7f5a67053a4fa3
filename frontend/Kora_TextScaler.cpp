/*
 * Compares the label's text with a copy from the previous frame and restarts the animation when
 * they differ.
 */
#include "frontend/Kora_TextScaler.h"

#include "platform/anim/SimpleAnimation.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace kora {

KORA_REGISTER_COMPONENT(Kora_TextScaler);

void Kora_TextScaler::OnCreated() {
    text = GetComponent<Text>();
    anim = GetComponent<SimpleAnimation>();
}

void Kora_TextScaler::OnFrame() {
    const Text* label = text.Get();
    if (!label) return;
    if (!oldText || *oldText != label->text) {
        if (SimpleAnimation* a = anim.Get()) {
            if (a->IsPlaying()) a->Stop();
            a->Play();  // from its first key
        }
    }
    // Several changes between two checks give one pulse; a change that is undone in between gives
    // none.
    oldText = label->text;
}

}  // namespace kora
