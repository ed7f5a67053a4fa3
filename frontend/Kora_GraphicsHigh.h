#pragma once
// The high-quality button's icon: on while the engine's quality level is 2.

#include "frontend/SettingIcon.h"

namespace kora {

class Kora_GraphicsHigh : public SettingIcon {
public:
    static void Fields(FieldVisitor& f, Kora_GraphicsHigh& c) { IconFields(f, c); }

protected:
    bool IsOn() const override;
};

}  // namespace kora
