/*
 * Drives a bar and a label during a scene load or a timed fill, as routines that take their
 * widgets as handles and look them up again after waiting.
 */
#include "frontend/LoadingDisplay.h"

#include <charconv>
#include <cmath>

#include "platform/anim/Tween.h"
#include "platform/core/FromChars.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace kora::LoadingDisplay {

void ShowSceneProgress(Slider* bar, Text* label, float progress) {
    // Progress 0.5 gives 56 and 1.0 gives 112, which the label shows unclamped when there is no
    // bar.
    const float shown = std::floor(progress * 112.0f);
    if (bar) bar->SetValue(shown);
    // The label follows the bar as it reads back (clamped to its maximum), like the bar on screen.
    const float value = bar ? bar->Value() : shown;
    if (label) label->text = " " + ShortestDecimal(value) + "%";
}

// The world is held by reference, so it must outlive the routine.
Routine LoadScene(World& world, std::string scene, Handle<Slider> bar, Handle<Text> label) {
    std::shared_ptr<AsyncSceneLoad> load = world.LoadSceneAsync(scene);
    load->allowSceneActivation = true;
    while (!load->isDone) {
        ShowSceneProgress(bar.Get(), label.Get(), load->progress);
        co_await WaitFrame();
    }
    if (!load->error.empty()) Log("Loading \"" + scene + "\" failed: " + load->error);
}

Routine FillBar(Handle<Slider> bar, Handle<Text> label, float seconds) {
    Tween fill;
    if (Slider* s = bar.Get()) fill = Tweens::Slider(*s, s->maxValue, seconds, true);
    co_await WaitSeconds(seconds);
    fill.Kill(true);
    // Read after the tween is completed, so the label shows the final value.
    if (Text* t = label.Get()) t->text = " " + ShortestDecimal(bar ? bar->Value() : 0.0f) + " %";
}

// The qualifier matters: without it the function would call itself.
std::string ShortestDecimal(float value) { return kora::ShortestDecimal(value); }

}  // namespace kora::LoadingDisplay
