/*
 * Drives an audio source by push rather than polling. OnStart looks up the controller and finds or
 * builds the source, then Hook stores a callback in the controller's engineSoundHook, through
 * which later calls set pitch and volume directly. Disabling clears that callback and enabling
 * installs it again.
 */
#include "platform/vehicle/VehicleEngineSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/vehicle/VehicleController.h"

namespace kora {

KORA_REGISTER_COMPONENT(VehicleEngineSound);

void VehicleEngineSound::Fields(FieldVisitor& f, VehicleEngineSound& s) {
    f("source", s.source);
    f("clip", s.clip);
    f("volume", s.volume);
    f("minDistance", s.minDistance);
    f("maxDistance", s.maxDistance);
}

void VehicleEngineSound::OnStart() {
    vehicle_ = Owner().GetComponentInParent<VehicleController>();
    if (!source) {
        SceneObject* child = Owner().FindChild("Engine Sound");
        if (!child) child = GetWorld().CreateObject("Engine Sound", &Owner());
        AudioSource* s = child->GetComponent<AudioSource>();
        // A source already on the child keeps its own settings; only one added here gets these.
        if (!s) {
            s = child->AddComponent<AudioSource>();
            s->clip = clip;
            s->bus = AudioBus::Engine;
            s->loop = true;
            s->spatialBlend = 1;
            s->minDistance = minDistance;
            s->maxDistance = maxDistance;
            s->volume = 0;
            s->Play();
        }
        source = s;
    }
    Hook();
}

// Pools deactivate and reactivate cars: the hook goes with the object and comes back with it.
void VehicleEngineSound::OnEnabled() { Hook(); }

void VehicleEngineSound::OnDisabled() {
    if (VehicleController* v = vehicle_.Get()) v->engineSoundHook = nullptr;
}

void VehicleEngineSound::Hook() {
    VehicleController* v = vehicle_.Get();
    // Without a controller, as before OnStart has looked it up, there is nothing to hook.
    if (!v) return;
    Handle<AudioSource> target = source;
    float full = volume;
    // Captures copies, so a later change to source or volume counts only once Hook runs again.
    // Volume 0.6 at loudness 0.5 gives 0.3.
    v->engineSoundHook = [target, full](float pitch, float loudness) {
        if (AudioSource* s = target.Get()) {
            s->pitch = pitch;
            s->volume = full * loudness;
        }
    };
}

}  // namespace kora
