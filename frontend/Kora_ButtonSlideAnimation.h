#pragma once
// Slides a button or label in from off screen to where the designer put it, at 3000 canvas units
// per real second (so it also arrives while the game is frozen), with the shared slide sound.
// With actWhenEnabled it slides in each time it is enabled; otherwise it waits off screen until
// Animate() is called, and disables itself on arrival. playWhenThisEnds chains slides.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class AudioSource;
class RectTransform;

class Kora_ButtonSlideAnimation : public Component {
public:
    enum class SlideFrom : int { Left = 0, Right = 1, Top = 2, Buttom = 3 };
    static constexpr float kUnitsPerSecond = 3000;

    SlideFrom slideFrom = SlideFrom::Left;
    bool actWhenEnabled = false;
    bool playSound = true;
    Handle<RectTransform> getRect;              // this object's rectangle, found at creation
    Vector2 originalPosition;                   // where it comes to rest (anchored position)
    bool actNow = false;                        // the slide has been started
    bool endedAnimation = false;                // the slide has arrived
    Handle<Kora_ButtonSlideAnimation> playWhenThisEnds;  // waits for that one to arrive first
    Handle<AudioSource> slidingAudioSource;

    static void Fields(FieldVisitor& f, Kora_ButtonSlideAnimation& c);

    void SetOffset();
    void Animate();

    void OnCreated() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    Vector2 Position() const;
    void SetPosition(Vector2 p);
    bool created_ = false;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_ButtonSlideAnimation::SlideFrom, "Left", "Right", "Top", "Buttom");
