#pragma once
// A stage button: starts the scene it names through the main menu handler, which stores the name
// as "SceneIndex" and loads it. Bind OnClick to the button.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Field.h"

namespace kora {

class Kora_SelectScene : public Component {
public:
    std::string sceneName = "Scene Name";  // build-list scene name

    static void Fields(FieldVisitor& f, Kora_SelectScene& c) { f("sceneName", c.sceneName); }

    void OnClick();
};

}  // namespace kora
