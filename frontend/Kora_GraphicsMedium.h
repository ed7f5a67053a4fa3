#pragma once
// The medium-quality button's icon: on while the engine's quality level is 1.

#include "frontend/SettingIcon.h"

namespace kora {

class Kora_GraphicsMedium : public SettingIcon {
public:
    static void Fields(FieldVisitor& f, Kora_GraphicsMedium& c) { IconFields(f, c); }

protected:
    bool IsOn() const override;
};

}  // namespace kora
