#pragma once
// The lens-flare button: Check() flips the stored "LensFlares" (1 on, the default; 0 off), read by
// the plays when their lights are made; the icon is on while it is 1.

#include "frontend/SettingIcon.h"

namespace kora {

class Kora_GraphicsLensFlares : public SettingIcon {
public:
    static void Fields(FieldVisitor& f, Kora_GraphicsLensFlares& c) { IconFields(f, c); }

    void Check();

protected:
    bool IsOn() const override;
};

}  // namespace kora
