/*
 * Moves an element from an off-screen start to the resting position read at creation. OnCreated
 * must record that position before SetOffset displaces the element. Animate only picks a sound
 * source and raises actNow; OnFrame then does the moving until it sets endedAnimation, which also
 * releases a slide chained behind this one.
 */
#include "frontend/Kora_ButtonSlideAnimation.h"

#include <cmath>

#include "frontend/MenuSound.h"
#include "gameplay/GameProperties.h"
#include "gameplay/Kora_Properties.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiActions.h"

namespace kora {

namespace {
float Length(Vector2 v) { return std::hypot(v.x, v.y); }
}  // namespace

KORA_REGISTER_COMPONENT(Kora_ButtonSlideAnimation);
KORA_UI_ACTION(Kora_ButtonSlideAnimation, Animate);
KORA_UI_ACTION(Kora_ButtonSlideAnimation, SetOffset);

void Kora_ButtonSlideAnimation::Fields(FieldVisitor& f, Kora_ButtonSlideAnimation& c) {
    f("slideFrom", c.slideFrom);
    f("actWhenEnabled", c.actWhenEnabled);
    f("playSound", c.playSound);
    f("playWhenThisEnds", c.playWhenThisEnds);
}

// Without a rectangle this reports the resting position, so the slide counts as arrived on its
// first active frame.
Vector2 Kora_ButtonSlideAnimation::Position() const {
    const RectTransform* r = getRect.Get();
    return r ? Vector2{r->anchoredPosition.x, r->anchoredPosition.y} : originalPosition;
}

void Kora_ButtonSlideAnimation::SetPosition(Vector2 p) {
    if (RectTransform* r = getRect.Get()) r->anchoredPosition = {p.x, p.y, r->anchoredPosition.z};
}

void Kora_ButtonSlideAnimation::OnCreated() {
    getRect = GetComponent<RectTransform>();
    originalPosition = Position();
    created_ = true;
    SetOffset();
}

// Only the sliding axis is replaced. The values are anchored positions in their own right, not
// distances from the resting place.
void Kora_ButtonSlideAnimation::SetOffset() {
    const Vector2 rest = originalPosition;
    switch (slideFrom) {
        case SlideFrom::Left: SetPosition({-1000, rest.y}); break;
        case SlideFrom::Right: SetPosition({1000, rest.y}); break;
        case SlideFrom::Top: SetPosition({rest.x, 500}); break;
        case SlideFrom::Buttom: SetPosition({rest.x, -500}); break;
    }
}

void Kora_ButtonSlideAnimation::OnEnabled() {
    // Before OnCreated there is no recorded resting position to slide to.
    if (!created_ || !actWhenEnabled) return;
    SetOffset();
    endedAnimation = false;
    Animate();
}

void Kora_ButtonSlideAnimation::Animate() {
    const std::string& clip = GameProperties().labelSlideAudioClip;
    // Every sliding element shares one slide-sound object while it exists.
    SceneObject* shared = clip.empty() ? nullptr : GetWorld().Find(clip);
    AudioSource* source = shared ? shared->GetComponent<AudioSource>() : nullptr;
    if (!source) source = MakeMenuSound(GetWorld(), clip, false);
    slidingAudioSource = source;
    actNow = true;
}

void Kora_ButtonSlideAnimation::OnFrame() {
    if (!actNow || endedAnimation) return;
    // An empty handle holds nothing back.
    if (const Kora_ButtonSlideAnimation* first = playWhenThisEnds.Get(); first && !first->endedAnimation) return;
    AudioSource* sound = slidingAudioSource.Get();
    // Tested every frame, so a clip that ends before the slide does starts again.
    if (sound && playSound && !sound->IsPlaying()) sound->Play();

    const Vector2 at = Position();
    const Vector2 toRest = originalPosition - at;
    const float distance = Length(toRest);
    const float step = kUnitsPerSecond * Time().unscaledDeltaTime;
    // At 1/60 s a step is 50 units, so 1000 units take 20 frames. The last, shorter step lands
    // exactly, and a distance of zero never reaches the division.
    SetPosition(distance <= step ? originalPosition : at + toRest * (step / distance));
    if (Length(originalPosition - Position()) < 0.05f) {
        if (sound && playSound && sound->IsPlaying()) sound->Stop();
        SetPosition(originalPosition);
        endedAnimation = true;
        if (!actWhenEnabled) SetEnabled(false);
    }
}

}  // namespace kora
