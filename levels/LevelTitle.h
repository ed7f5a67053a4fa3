#pragma once
// Names the level being played on a label of the start animation ("LEVEL 3  First Jump"), from the
// level manager's current level and the designer's name for it. Written each time the label's
// object is shown.

#include <string>

#include "platform/core/Component.h"

namespace kora {

class LevelTitle final : public Component {
public:
    std::string format = "LEVEL {n}  {name}";  // {n}: the level number, {name}: its levelName

    static void Fields(FieldVisitor& f, LevelTitle& c);

    void OnEnabled() override;
};

}  // namespace kora
