#pragma once
// The instant replay: the last kSeconds of a play, shown again at half speed from a low camera at
// the side of the player's car. It plays by itself once a crash into traffic has brought up the
// game-over panel, and again from the panel's "Replay" button; the skip button, Escape or the
// gamepad's B end it early. Then the panel is back as it was left: the replay only hides its
// canvas (the objects stay active, so nothing on it is shown afresh) and draws over a frozen play.
//
// What moves in a play (every body, and the highway's pooled road, coins and pickups) is recorded
// every kStepsPerSample physics steps into a ring sized once, when the play's car is first seen.
// Playing back moves no physics body: the recorded objects' renderers and lights are switched off
// and stand-ins holding copies of them are moved instead, then removed; the game clock stays
// stopped, so nothing is simulated or scored meanwhile.

#include <unordered_set>
#include <vector>

#include "gameplay/Kora_ReplayBuffer.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace kora {

class BlobShadow;
class Camera;
class Canvas;
class Light;
class MeshRenderer;
class SceneObject;

class Kora_InstantReplay : public Component {
public:
    static constexpr float kSeconds = 8;        // game seconds kept
    static constexpr int kStepsPerSample = 2;   // 25 samples a second at the 0.02 s step

    Handle<Canvas> gameOverCanvas;      // scene-set; hidden while the replay plays
    Handle<SceneObject> overlay;        // scene-set; the badge and the skip button, shown meanwhile
    float playbackSpeed = 0.5f;         // game seconds per real second
    float cameraSide = 6;               // m to the car's right
    float cameraHeight = 1.1f;          // m over the car's origin
    float cameraAhead = 5;              // m ahead of the car at the start, as far behind at the end:
                                        // the car drives past the camera over the replay
    float cameraFollowRate = 3;         // 1/s: how fast the camera closes on where it should be
    float cameraFieldOfView = 50;       // degrees

    static void Fields(FieldVisitor& f, Kora_InstantReplay& c);
    static Kora_InstantReplay* Instance();

    // Starts the replay of what is kept; false (and nothing changes) without a recording, while one
    // plays, or while the play still runs.
    bool StartReplay();
    void Play() { StartReplay(); }  // bound to the panel's "Replay" button
    // Ends a playing replay at once and puts everything back. Bound to the skip button.
    void Skip();
    bool Playing() const { return playing_; }
    // Real seconds into the replay (0 when none plays), and its whole length.
    float Elapsed() const { return playing_ ? clock_ / playbackSpeed : 0; }
    float Length() const { return buffer_.Seconds() / playbackSpeed; }
    const Kora_ReplayBuffer& Buffer() const { return buffer_; }
    size_t Tracked() const { return tracked_.size(); }

    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnDisabled() override;

private:
    void Begin();
    void Record();
    SceneObject* BuildStandIn(SceneObject& original);
    bool OwnsPart(const SceneObject& original, const SceneObject& part) const;
    void ShowAt(float seconds);
    void PlaceCamera(float dt, bool snap);
    void Stop();

    Kora_ReplayBuffer buffer_;
    std::vector<Handle<SceneObject>> tracked_;  // [0] is the player's car
    bool begun_ = false;
    int stepsToSample_ = 0;
    int shown_ = 0;  // replays started this play (the headless line's replaysShown)

    bool playing_ = false;
    float clock_ = 0;  // game seconds from the oldest sample
    std::unordered_set<const SceneObject*> trackedSet_;  // while the stand-ins are built
    std::vector<Handle<SceneObject>> standIns_;          // one per tracked object (may be empty)
    std::vector<Handle<MeshRenderer>> hiddenRenderers_;  // the originals, switched back on after
    std::vector<Handle<Light>> hiddenLights_;
    std::vector<Handle<BlobShadow>> hiddenBlobs_;
    std::vector<Handle<Camera>> hiddenCameras_;
    Handle<SceneObject> camera_;
    Vector3 cameraPosition_, cameraLook_;
    bool canvasWasEnabled_ = false;
};

}  // namespace kora
