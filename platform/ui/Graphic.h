#pragma once
// Base of what a canvas draws (Image, Text): a colour, whether it catches the pointer, and a tint
// that buttons and sliders set to show hover/press/disabled without touching the authored colour.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace kora {

class UiPainter;
class RectTransform;
struct UiRect;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;  // catches the pointer (and so blocks what lies under it)

    // Multiplied into `color` when drawing; set by the Selectable that targets this graphic.
    Color tint = Color::White();
    Color DrawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

    // Draws into `rect` (window pixels) at `pixelsPerUnit` pixels per canvas unit.
    virtual void Draw(UiPainter& painter, const UiRect& rect, float pixelsPerUnit) = 0;

protected:
    static void GraphicFields(FieldVisitor& f, Graphic& g);
};

}  // namespace kora
