#pragma once
// The HUD speedometer: the player's speed in km/h as a large number over a bar, with a tick where
// the speed bonus starts (the properties' minimumSpeedForOverSpeed). At and above that speed the
// number and the bar take the bonus colour and a chevron mark appears beside the number, so "fast
// enough" reads from shape as well as colour. The speed is the player handler's, the same value the
// bonus and the near misses are judged by.

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Image;
class RectTransform;
class SceneObject;
class Text;

class Kora_Speedometer : public Component {
public:
    Handle<Text> label;               // "87"
    Handle<Image> bar;                // filled image: speed / maximumKmh
    Handle<RectTransform> threshold;  // the bonus tick, placed along the bar's parent
    Handle<Text> thresholdLabel;      // the bonus speed written by the tick ("60")
    Handle<SceneObject> fastMark;     // shown at and above the bonus speed
    float maximumKmh = 200;           // a full bar
    Color normalColor = Color::White();
    Color fastColor{1.0f, 0.62f, 0.1f, 1};
    float portraitLift = 0;           // canvas units the gauge rises on a portrait screen (clear of the pedals)
    int shownKmh = -1;                // state: the number on the label
    bool fast = false;                // state: at or above the bonus speed

    static void Fields(FieldVisitor& f, Kora_Speedometer& c);

    // The whole km/h shown for a speed (never negative; 59.6 shows 60 only when it is 60 or more,
    // so the number never claims a bonus that is not paid).
    static int DisplayKmh(float speedKmh, float bonusKmh);
    // 0..1 of the bar for a speed.
    float BarFraction(float speedKmh) const;
    // Shows `speedKmh` against the bonus threshold `bonusKmh`.
    void Show(float speedKmh, float bonusKmh);

    void OnStart() override;
    // After the frame's updates, so it shows the speed the player handler measured in this frame.
    void OnAfterFrame() override;

private:
    void PlaceForScreen();
    Vector3 landscapePosition_;
    bool lifted_ = false;
};

}  // namespace kora
