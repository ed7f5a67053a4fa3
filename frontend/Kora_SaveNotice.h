#pragma once
// Tells the player once when progress stops reaching the disk: "Progress could not be saved" at
// the top of the screen for a few seconds, over every scene. The stored settings keep the values in
// memory and retry with every later write and when they close; while something is unsaved this
// also retries every retrySeconds of real time, so a freed lock or disk is used without a write.
// A new run of failures (after saving worked again) shows the notice again. It also gives the
// store its chance to back itself up while the game runs.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Field.h"
#include "platform/core/Handle.h"

namespace kora {

class SceneObject;
class Text;
class World;

class Kora_SaveNotice : public Component {
public:
    Handle<SceneObject> panel;  // shown while the notice is up
    Handle<Text> label;
    std::string message = "Progress could not be saved";
    float showSeconds = 4;  // real seconds, so a paused game still shows it
    float retrySeconds = 15;
    float shownFor = 0;  // seconds left on screen; 0 hidden
    float untilRetry = 0;

    static void Fields(FieldVisitor& f, Kora_SaveNotice& c);

    // Builds the notice on a canvas of its own, on top of everything, that survives scene loads.
    static Kora_SaveNotice& Install(World& world);

    void Show();
    void OnCreated() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    Event<const std::string&>::Token subscription_ = 0;
};

}  // namespace kora
