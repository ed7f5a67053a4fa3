#pragma once
// Plays one clip at a time on its object (menus sliding in, a trophy spinning, a bar filling).
//
// Scene file:
//   { "type": "SimpleAnimation", "clip": "SlideIn", "wrapMode": "once", "useRealTime": true,
//     "clips": [ CLIP, ... ], "clipAssets": [ "Pulse" ] }
// A clip name is looked up in "clips" first, then in content/animations (see AnimationLibrary).
// The clip played automatically is "clip", or the first of "clips", else the first of "clipAssets".
//
// Play starts a clip from its first key even when it is already playing. The frame Play is called
// shows the first keys; the clock moves from the next frame on. Animations run after ordinary
// components' OnFrame (execution order 100), so a Play from game code shows in the same frame.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Component.h"

namespace kora {

class SimpleAnimation : public Component {
public:
    std::vector<AnimationClip> clips;      // clips declared on this component
    std::vector<std::string> clipAssets;   // clip names in content/animations
    std::string clip;                      // played automatically and by Play(); "" = the first clip
    bool playAutomatically = true;         // play `clip` each time the component is enabled
    AnimationClip::WrapMode wrapMode = AnimationClip::WrapMode::Once;
    float speed = 1;                       // playback rate; negative counts as 0
    bool useRealTime = false;              // run on real time, so menus animate while the game is paused

    // Plays the default clip / the named clip from its first key. False (and a log line, once per
    // name) when there is no such clip.
    bool Play();
    bool Play(std::string_view clipName);
    // Stops where it is; the pose stays as last applied.
    void Stop();
    bool IsPlaying() const { return player_.IsPlaying(); }
    bool IsPlaying(std::string_view clipName) const;
    // Name of the clip last started ("" before any); still set once it has stopped.
    const std::string& CurrentClipName() const { return current_; }
    // Seconds played since the current clip started (not wrapped).
    double PlaybackSeconds() const { return player_.ElapsedSeconds(); }
    // Length in seconds of a clip by name (the default clip for ""), or 0 when there is none.
    float ClipLength(std::string_view clipName);
    // The clip as it would play, or nullptr.
    std::shared_ptr<const AnimationClip> FindClip(std::string_view clipName);

    void OnEnabled() override;
    void OnFrame() override;

    static void Fields(FieldVisitor& f, SimpleAnimation& c);

private:
    std::string DefaultClipName() const;
    void Report(const std::string& clipName, const std::string& message);

    ClipPlayer player_;
    std::string current_;
    bool fresh_ = false;            // started since the last OnFrame: hold the first keys one frame
    std::set<std::string> warned_;  // clip names already reported, so a looping menu logs once
};

}  // namespace kora
