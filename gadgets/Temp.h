#pragma once
// A button's helper that shows a panel: EnableMenu("Canvas/Panel") activates the object at that
// path, found even while it is hidden (which is the point). A path that names nothing is logged.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Temp : public Component {
public:
    static void Fields(FieldVisitor&, Temp&) {}

    void EnableMenu(const std::string& activeMenu);
};

}  // namespace kora
