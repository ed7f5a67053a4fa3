#pragma once
// The root of a UI tree. Every frame while its object is active and it is enabled, the UiSystem lays
// out its descendants, routes the pointer to them and draws them into the frame's overlay list.
// Canvases draw in ascending sortOrder (later ones on top, and first to receive the pointer); a
// Canvas below another Canvas is just part of that tree.
//
// Scale: with scaleWithScreenSize, one canvas unit is
//   exp(lerp(log(screenW / refW), log(screenH / refH), matchWidthOrHeight)) pixels,
// so at match 0 the reference width always spans the screen, at 1 the reference height does.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Math.h"

namespace kora {

class Canvas final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    Vector3 referenceResolution{1280, 720, 0};       // canvas units (x, y) of the reference screen
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    float matchWidthOrHeight = 0.5f;                  // 0 width .. 1 height
    float scaleFactor = 1;                            // pixels per unit with constantPixelSize
    int sortOrder = 0;                                // higher draws later, on top
    bool useSafeArea = true;                          // keep out of the screen's unsafe insets

    static void Fields(FieldVisitor& f, Canvas& c);

    // Pixels per canvas unit on a screen of this size.
    float ScaleFor(float screenWidth, float screenHeight) const;

    ~Canvas() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // The live (active and enabled) canvases of every world, in the order they came alive.
    static const std::vector<Canvas*>& Live();

private:
    void Forget();
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Canvas::ScaleMode, "constantPixelSize", "scaleWithScreenSize");
