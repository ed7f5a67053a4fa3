#pragma once
// Makes every drivable car under this object a display piece when it is created: the carousels'
// cars stand still and silent, take no input and are nobody's player (the steering and horn
// buttons look for the tag "Player").

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class ShowroomPieces : public Component {
public:
    static void Fields(FieldVisitor&, ShowroomPieces&) {}

    void OnCreated() override;
};

}  // namespace kora
