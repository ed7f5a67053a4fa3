#pragma once
// Stand-ins for the UI components the animation module drives by field name: the module never
// sees their types, only their declared fields.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Math.h"

namespace kora::test {

// Fields shaped like an image, a label and a rect at once.
class ProbeWidget : public Component {
public:
    float fillAmount = 0;
    Color color = Color::White();
    Vector3 anchoredPosition;
    std::string text;
    int count = 0;
    bool visible = false;
    Quaternion tilt;
    std::vector<int> numbers;  // not animatable

    static void Fields(FieldVisitor& f, ProbeWidget& c) {
        f("fillAmount", c.fillAmount);
        f("color", c.color);
        f("anchoredPosition", c.anchoredPosition);
        f("text", c.text);
        f("count", c.count);
        f("visible", c.visible);
        f("tilt", c.tilt);
        f("numbers", c.numbers);
    }
};

// Fields shaped like a slider.
class ProbeSlider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;

    static void Fields(FieldVisitor& f, ProbeSlider& c) {
        f("minValue", c.minValue);
        f("maxValue", c.maxValue);
        f("value", c.value);
        f("wholeNumbers", c.wholeNumbers);
    }
};

// Declares its field through a temporary handed back to a setter, as a component guarding an
// invariant may do; writes must reach the setter.
class ProbeGuarded : public Component {
public:
    float Level() const { return level_; }
    void SetLevel(float v) { level_ = Mathf::Clamp01(v); ++writes; }
    int writes = 0;

    static void Fields(FieldVisitor& f, ProbeGuarded& c) {
        float level = c.level_;
        f("level", level);
        if (level != c.level_) c.SetLevel(level);
    }

private:
    float level_ = 0;
};

}  // namespace kora::test
