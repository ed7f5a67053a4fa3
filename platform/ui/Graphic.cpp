/*
 * Exposes a graphic's authored fields to a visitor, leaving out tint.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Field.h"

namespace kora {

void Graphic::GraphicFields(FieldVisitor& f, Graphic& g) {
    f("color", g.color);
    f("raycastTarget", g.raycastTarget);
}

}  // namespace kora
