/*
 * Drives one ClipPlayer for its object by looking up clips by name and stepping the clock each
 * frame. Play resolves the name through FindClip, hands the clip to the player and sets fresh_,
 * which makes the next OnFrame skip its step. Lookup and binding failures go through Report, which
 * logs each distinct key once per component.
 */
#include "platform/anim/SimpleAnimation.h"

#include "platform/anim/AnimationLibrary.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kora {

KORA_REGISTER_COMPONENT_ORDER(SimpleAnimation, 100);

void SimpleAnimation::Fields(FieldVisitor& f, SimpleAnimation& c) {
    f("clips", c.clips);
    f("clipAssets", c.clipAssets);
    f("clip", c.clip);
    f("playAutomatically", c.playAutomatically);
    f("wrapMode", c.wrapMode);
    f("speed", c.speed);
    f("useRealTime", c.useRealTime);
}

std::string SimpleAnimation::DefaultClipName() const {
    if (!clip.empty()) return clip;
    if (!clips.empty()) return clips.front().name;
    if (!clipAssets.empty()) return clipAssets.front();
    return {};
}

void SimpleAnimation::Report(const std::string& clipName, const std::string& message) {
    // insert yields false in second for a key already present, which silences the repeat.
    if (!warned_.insert(clipName).second) return;
    Logf("SimpleAnimation on %s: %s", Owner().Path().c_str(), message.c_str());
}

std::shared_ptr<const AnimationClip> SimpleAnimation::FindClip(std::string_view clipName) {
    std::string name = clipName.empty() ? DefaultClipName() : std::string(clipName);
    if (name.empty()) return nullptr;
    for (const auto& c : clips)
        if (c.name == name) return AnimationClip::Prepare(c);
    std::string error;
    auto found = AnimationLibrary::Get(GetWorld().ContentDir(), name, &error);
    if (!found) Report(name, "no clip \"" + name + "\" in its clips or content/animations (" + error + ")");
    return found;
}

bool SimpleAnimation::Play() { return Play(DefaultClipName()); }

bool SimpleAnimation::Play(std::string_view clipName) {
    auto found = FindClip(clipName);
    if (!found) {
        // FindClip returns quietly when there is no name at all, so that case is reported here
        // under the empty key.
        if (clipName.empty()) Report("", "has no clip to play");
        return false;
    }
    current_ = found->name;
    // Wrap mode and speed are handed over at this point; changing the fields later takes effect at
    // the next Play.
    auto problems = player_.Start(Owner(), found, wrapMode, speed);
    // Joining clip name and problem gives each bad curve its own key, so one report does not
    // silence the others.
    for (const auto& p : problems) Report(current_ + "|" + p, "clip \"" + current_ + "\": " + p);
    fresh_ = true;
    return true;
}

void SimpleAnimation::Stop() {
    player_.Stop();
    fresh_ = false;
}

bool SimpleAnimation::IsPlaying(std::string_view clipName) const {
    return player_.IsPlaying() && current_ == clipName;
}

float SimpleAnimation::ClipLength(std::string_view clipName) {
    std::string name = clipName.empty() ? DefaultClipName() : std::string(clipName);
    for (const auto& c : clips)
        if (c.name == name) return c.Length();
    // Unlike the clips above, a library clip goes through FindClip, so asking for the length of a
    // missing one can log.
    auto found = name.empty() ? nullptr : FindClip(name);
    return found ? found->Length() : 0.0f;
}

void SimpleAnimation::OnEnabled() {
    // The name check keeps a component with nothing to play from logging each time it is enabled
    // for the first time.
    if (playAutomatically && !DefaultClipName().empty()) Play();
}

void SimpleAnimation::OnFrame() {
    if (fresh_) {
        // Play has already applied time 0; advancing now would move past the first keys before
        // they were shown.
        fresh_ = false;
        return;
    }
    const TimeState& t = Time();
    player_.Advance(useRealTime ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace kora
