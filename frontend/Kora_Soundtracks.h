#pragma once
// The music of one scene: plays its play list in order, without end, a new track in the first
// frame after the last one ended. The menu's and the driving modes' lists come from the
// properties asset, the arena's from `clips` as set in the scene. One per scene: a second player
// removes its own object.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class AudioSource;

class Kora_Soundtracks : public Component {
public:
    enum class Type : int { MainMenu = 0, FreeRoam = 1, Highway = 2, Arena = 3 };

    Handle<AudioSource> source;      // this object's source, found at creation
    std::vector<std::string> clips;  // the play list (clip names)
    Type type = Type::MainMenu;      // written "listType" in scene files
    int no = 0;                      // the next track

    static void Fields(FieldVisitor& f, Kora_Soundtracks& c);

    // The registered player, else the scene's first (registered then).
    static Kora_Soundtracks* Instance();

    void OnCreated() override;
    void OnFrame() override;

private:
    static Handle<Kora_Soundtracks>& Slot();
};

}  // namespace kora

KORA_ENUM_NAMES(kora::Kora_Soundtracks::Type, "MainMenu", "FreeRoam", "Highway", "Arena");
