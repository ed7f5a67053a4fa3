/*
 * Turns an image's settings into one painter call. Draw looks the sprite up by name, shrinks the
 * rectangle to the sprite's proportions if asked, and only then applies the fill, so a fill amount
 * is a share of the visible picture. A missing sprite reaches the painter as null, with the colour
 * still applied.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/UiActions.h"
#include "platform/ui/UiPainter.h"

namespace kora {

KORA_REGISTER_COMPONENT(Image);
KORA_UI_ACTION(Image, SetFillAmount);
KORA_UI_ACTION(Image, SetSprite);

void Image::Fields(FieldVisitor& f, Image& i) {
    f("sprite", i.sprite);
    GraphicFields(f, i);
    f("imageType", i.imageType);
    f("fillMethod", i.fillMethod);
    f("fillAmount", i.fillAmount);
    f("fillOrigin", i.fillOrigin);
    f("fillClockwise", i.fillClockwise);
    f("preserveAspect", i.preserveAspect);
    f("borderScale", i.borderScale);
}

UiRect Image::DrawnRect(const UiRect& rect) const {
    const Sprite* s = SpriteLibrary::Get().Find(sprite);
    // Borders win over preserveAspect: a sprite drawn in slices covers the whole rectangle.
    bool sliced = s && s->HasBorder() && imageType != Type::Simple;
    if (!preserveAspect || !s || sliced || rect.w <= 0 || rect.h <= 0) return rect;
    float aspect = static_cast<float>(s->width) / static_cast<float>(s->height);
    UiRect r = rect;
    // A 100x50 sprite (aspect 2) in a 300x100 rectangle becomes 200 wide and moves right by 50 to
    // stay centred.
    if (rect.w / rect.h > aspect) {
        r.w = rect.h * aspect;
        r.x += (rect.w - r.w) * 0.5f;
    } else {
        r.h = rect.w / aspect;
        r.y += (rect.h - r.h) * 0.5f;
    }
    return r;
}

UiRect Image::FillRect(const UiRect& rect) const {
    // NaN or infinity counts as empty.
    float amount = std::isfinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 0;
    UiRect r = rect;
    if (fillMethod == FillMethod::Horizontal) {
        r.w = rect.w * amount;
        if (fillOrigin == 1) r.x = rect.Right() - r.w;
    } else if (fillMethod == FillMethod::Vertical) {
        r.h = rect.h * amount;
        // y grows downward here, so a quarter fill of a 200 high rectangle is 50 high and starts
        // 150 below its top.
        if (fillOrigin != 1) r.y = rect.Bottom() - r.h;  // from the bottom unless told top
    }
    return r;
}

void Image::Draw(UiPainter& painter, const UiRect& rect, float pixelsPerUnit) {
    Color c = DrawColor();
    if (c.a <= 0 || rect.w <= 0 || rect.h <= 0) return;
    const Sprite* s = SpriteLibrary::Get().Find(sprite);
    UiRect r = DrawnRect(rect);
    float borderPixels = pixelsPerUnit * (std::isfinite(borderScale) && borderScale > 0 ? borderScale : 1);
    bool sliced = s && s->HasBorder() && imageType != Type::Simple;
    if (imageType == Type::Filled) {
        float amount = std::isfinite(fillAmount) ? Mathf::Clamp01(fillAmount) : 0;
        if (amount <= 0) return;
        if (fillMethod == FillMethod::Radial360) return painter.Radial(r, s, c, amount, fillOrigin, fillClockwise);
        UiRect clip = FillRect(r);
        if (sliced) return painter.Sliced(clip, *s, c, borderPixels);  // the bar shrinks, ends stay round
        // The full rectangle is passed with a clip, so the picture is cut off rather than squeezed
        // into the filled part.
        return painter.Stretched(r, s, c, &clip);
    }
    if (sliced) return painter.Sliced(r, *s, c, borderPixels);
    painter.Stretched(r, s, c);
}

}  // namespace kora
