#pragma once
// The two loading displays the level games' screens share.
//
// Scene load: an asynchronous load allowed to activate as soon as it is built; every frame until
// it is done the bar shows the whole part of progress x 112 (so a built scene waiting to activate
// at 0.9 already reads 100 on a bar of maximum 100) and the label " " + that value + "%".
//
// Panel fill: the bar goes from its value to its maximum over `seconds`, in whole numbers, the same
// seconds of game time are waited, and the label reads " " + the bar's value + " %". The caller
// then swaps its panels.

#include <string>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace kora {

class Slider;
class Text;
class World;

namespace LoadingDisplay {

// Writes one frame of the scene-load display; either may be empty.
void ShowSceneProgress(Slider* bar, Text* label, float progress);

// Loads `scene` asynchronously and shows its progress until it is done. A scene that cannot be
// loaded is logged with the reason and the routine ends (the caller's cover stays as it is).
Routine LoadScene(World& world, std::string scene, Handle<Slider> bar, Handle<Text> label);

// Fills the bar over `seconds` and waits them in game time, then writes the label. The bar is at
// its maximum when this ends, even when the frame that ends the wait comes before the tween's last
// step.
Routine FillBar(Handle<Slider> bar, Handle<Text> label, float seconds);

// 100 -> "100", 0.5 -> "0.5": the shortest text that reads back as the same number.
std::string ShortestDecimal(float value);

}  // namespace LoadingDisplay
}  // namespace kora
