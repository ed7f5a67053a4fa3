/*
 * Binds each built-in sound's name to the function that synthesises it. Building the table makes
 * no sound: it holds function pointers, so the cost of a clip falls on whoever calls its recipe.
 * The three music entries add a shape function, from which their length can be had without running
 * the recipe.
 */
#include "platform/audio/BuiltinClips.h"

namespace kora {

const std::vector<BuiltinClip>& BuiltinClipList() {
    // Built on the first call and then kept, so the returned reference stays valid between calls.
    static const std::vector<BuiltinClip> list = {
        {"EngineHum", &builtin::EngineHum, true},
        {"EngineStart", &builtin::EngineStart, false},
        {"Horn", &builtin::Horn, false},
        {"Coin", &builtin::Coin, false},
        {"BatteryBuzz", &builtin::BatteryBuzz, false},
        {"NearMiss", &builtin::NearMiss, false},
        {"LowBattery", &builtin::LowBattery, false},
        {"Click", &builtin::Click, false},
        {"Slide", &builtin::Slide, false},
        {"LevelComplete", &builtin::LevelComplete, false},
        {"LevelFailed", &builtin::LevelFailed, false},
        {"Siren", &builtin::Siren, true},
        {"Crunch", &builtin::Crunch, false},
        {"TankShot", &builtin::TankShot, false},
        {"Wolf", &builtin::Wolf, false},
        {"Owl", &builtin::Owl, false},
        {"TrafficEngine", &builtin::TrafficEngine, true},
        {"MusicMenu", &builtin::MusicMenu, true, &builtin::MusicMenuShape},
        {"MusicFreeRoam", &builtin::MusicFreeRoam, true, &builtin::MusicFreeRoamShape},
        {"MusicHighway", &builtin::MusicHighway, true, &builtin::MusicHighwayShape},
    };
    return list;
}

}  // namespace kora
