#pragma once
// The HUD battery: a slider's fill shows the charge; this gauge adds the percentage as text and
// changes the fill's colour by level, and shows a warning mark when the battery runs low, so the
// charge reads from the bar's length, the number and the mark, not from colour alone. Bind the
// battery slider's onValueChanged to SetCharge (an empty argument passes the 0..1 value).

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class Image;
class SceneObject;
class Text;

class Kora_BatteryGauge : public Component {
public:
    Handle<Text> label;          // "57%"
    Handle<Image> fill;          // recoloured by level
    Handle<SceneObject> warning; // shown below lowLevel
    float lowLevel = 0.2f;       // 0..1: red fill and the warning below this
    float midLevel = 0.5f;       // 0..1: amber fill below this
    Color fullColor{0.3f, 0.85f, 0.39f, 1};
    Color midColor{1.0f, 0.76f, 0.15f, 1};
    Color lowColor{0.95f, 0.23f, 0.2f, 1};
    float charge = 1;            // last value shown, 0..1

    static void Fields(FieldVisitor& f, Kora_BatteryGauge& c);

    void SetCharge(float fraction);
    void OnStart() override { SetCharge(charge); }
};

}  // namespace kora
