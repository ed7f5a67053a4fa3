#pragma once
// The menus' own sounds (clicks, slides): a source on a new child of the audio listener's object,
// named after its clip, flat (no distance fade), on the interface bus, playing through the pause,
// and removed once its clip has finished.

#include <string>

namespace kora {

class AudioSource;
class World;

// nullptr when the clip name is empty or unknown, or the scene has no listener.
AudioSource* MakeMenuSound(World& world, const std::string& clipName, bool playNow);

}  // namespace kora
