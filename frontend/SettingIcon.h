#pragma once
// What the four graphics-button icons share: the button's image shows onSprite while the setting
// the icon stands for is active, else offSprite (the image's own picture, taken at creation). The
// picture is written only when it changes.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace kora {

class SettingIcon : public Component {
public:
    Handle<Image> sprite;   // this object's image, found at creation
    std::string onSprite;   // sprite name while the setting is active
    std::string offSprite;  // the image's own sprite

    void OnCreated() override {
        sprite = GetComponent<Image>();
        if (sprite) offSprite = sprite->sprite;
    }
    void OnFrame() override {
        Image* image = sprite.Get();
        if (!image) return;
        const std::string& wanted = IsOn() ? onSprite : offSprite;
        if (image->sprite != wanted) image->sprite = wanted;
    }

protected:
    virtual bool IsOn() const = 0;
    static void IconFields(FieldVisitor& f, SettingIcon& c) { f("onSprite", c.onSprite); }
};

}  // namespace kora
