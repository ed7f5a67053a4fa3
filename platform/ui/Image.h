#pragma once
// A sprite (or plain colour) filling the object's rectangle.
//   sliced: sprites with borders (RoundedPanel, Bar, Shadow) keep their corners, borderScale
//           canvas units per sprite pixel; borderless sprites stretch (or keep their aspect).
//   simple: the sprite stretched over the rectangle.
//   filled: `fillAmount` of it, cut horizontally (fillOrigin 0 left, 1 right), vertically
//           (0 bottom, 1 top) or as a pie (radial360: 0 top, 1 right, 2 bottom, 3 left), for bars,
//           gauges and timers. A sliced sprite shrinks to the filled part instead, so a bar keeps its round ends.

#include <string>

#include "platform/core/Field.h"
#include "platform/ui/Graphic.h"

namespace kora {

struct Sprite;

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;                             // procedural name or sprites/NAME.png; "" plain
    Type imageType = Type::Sliced;                  // "type" names the component in scene files
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;                           // 0..1
    int fillOrigin = 0;                             // see above
    bool fillClockwise = true;                      // radial only
    bool preserveAspect = false;                    // borderless sprites keep their proportions
    float borderScale = 1;                          // canvas units per sprite pixel of a border

    static void Fields(FieldVisitor& f, Image& i);

    void SetFillAmount(float amount) { fillAmount = amount; }
    void SetSprite(const std::string& name) { sprite = name; }

    void Draw(UiPainter& painter, const UiRect& rect, float pixelsPerUnit) override;
    // The rectangle actually covered (smaller than `rect` with preserveAspect).
    UiRect DrawnRect(const UiRect& rect) const;
    // The part of `rect` a horizontal or vertical fill covers.
    UiRect FillRect(const UiRect& rect) const;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Image::Type, "simple", "sliced", "filled");
KORA_ENUM_NAMES(kora::Image::FillMethod, "horizontal", "vertical", "radial360");
