#include "gameplay/Kora_InstantReplay.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "gameplay/Kora_GameplayHandler.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/RunReport.h"
#include "platform/core/World.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiActions.h"

#if KORA_WITH_HIGHWAY
#include "highway/Kora_CoinsPooling.h"
#include "highway/Kora_CollectableObjects.h"
#include "highway/Kora_RoadPooling.h"
#endif

namespace kora {

KORA_REGISTER_COMPONENT(Kora_InstantReplay);
KORA_UI_ACTION(Kora_InstantReplay, Play);
KORA_UI_ACTION(Kora_InstantReplay, Skip);

namespace {

constexpr float kLookHeight = 0.4f;          // m over the car's origin the camera aims at
constexpr float kHeadingSpanSeconds = 0.5f;  // game seconds each way the travel direction is taken over

void CopyLook(const MeshRenderer& from, MeshRenderer& to) {
    to.mesh = from.mesh;
    if (auto shared = from.ResolvedMeshShared()) to.SetMesh(std::move(shared));
    to.color = from.color;
    to.texture = from.texture;
    to.tilingU = from.tilingU;
    to.tilingV = from.tilingV;
    to.emissiveColor = from.emissiveColor;
    to.transparent = from.transparent;
    to.alpha = from.alpha;
    to.gloss = from.gloss;
    to.metallic = from.metallic;
    to.castShadows = from.castShadows;
    to.receiveShadows = from.receiveShadows;
    to.lightmapIndex = from.lightmapIndex;
    to.SetLightmapScaleOffset(from.LightmapScaleOffset());
}

void CopyLight(const Light& from, Light& to) {
    to.type = from.type;
    to.color = from.color;
    to.intensity = from.intensity;
    to.range = from.range;
    to.spotAngle = from.spotAngle;
    to.renderMode = from.renderMode;
    to.cullingMask = from.cullingMask;
    to.flare = from.flare;
    to.flareSize = from.flareSize;
}

}  // namespace

void Kora_InstantReplay::Fields(FieldVisitor& f, Kora_InstantReplay& c) {
    f("gameOverCanvas", c.gameOverCanvas);
    f("overlay", c.overlay);
    f("playbackSpeed", c.playbackSpeed);
    f("cameraSide", c.cameraSide);
    f("cameraHeight", c.cameraHeight);
    f("cameraAhead", c.cameraAhead);
    f("cameraFollowRate", c.cameraFollowRate);
    f("cameraFieldOfView", c.cameraFieldOfView);
}

Kora_InstantReplay* Kora_InstantReplay::Instance() {
    static Handle<Kora_InstantReplay> cached;
    return FindCachedInstance(cached);
}

// Retries Begin on each step until the car has been spawned. Nothing is recorded during a replay,
// so the samples being shown stay as they were.
void Kora_InstantReplay::OnPhysicsStep() {
    if (!begun_) Begin();
    if (!begun_ || playing_) return;
    if (--stepsToSample_ > 0) return;
    stepsToSample_ = kStepsPerSample;
    Record();
}

// Fixes the list of recorded objects once. Objects created afterwards are not in the replay,
// because the buffer is sized for this list and its indices must not shift.
void Kora_InstantReplay::Begin() {
    const Kora_GameplayHandler* game = Kora_GameplayHandler::Instance();
    SceneObject* car = game ? game->newPlayerVehicle.Get() : nullptr;
    if (!car) return;  // nothing to follow yet
    begun_ = true;
    World& world = GetWorld();
    auto track = [this](SceneObject* o) {
        if (o && std::find(tracked_.begin(), tracked_.end(), Handle<SceneObject>(o)) == tracked_.end())
            tracked_.emplace_back(o);
    };
    // Must be tracked first: StartReplay and PlaceCamera take index 0 to be the car.
    track(car);
    // Inactive bodies count too, as one that is switched off now may be shown later in the play.
    for (RigidBody* body : world.FindComponents<RigidBody>(/*includeInactive=*/true)) track(&body->Owner());
#if KORA_WITH_HIGHWAY
    // Pooled and moved by code, without bodies of their own: the road, the coins and the pickups.
    if (const auto* road = world.FindComponent<Kora_RoadPooling>())
        for (const auto& segment : road->roads) track(segment.Get());
    if (const auto* coins = world.FindComponent<Kora_CoinsPooling>())
        for (const auto& coin : coins->pooledObjects) track(coin.Get());
    if (const auto* pickups = world.FindComponent<Kora_CollectableObjects>())
        for (const auto& pickup : pickups->collectableObjects)
            if (pickup) track(&pickup->Owner());
#endif
    // The buffer needs a positive time between samples, so a zero or negative step falls back to
    // 0.02 s.
    const float step = world.time.fixedDeltaTime > 0 ? world.time.fixedDeltaTime : 0.02f;
    buffer_.Reset(tracked_.size(), kSeconds, step * kStepsPerSample);
    standIns_.reserve(tracked_.size());
    // Makes the first sample fall on this same step: the countdown in OnPhysicsStep goes to -1 and
    // passes.
    stepsToSample_ = 0;
    Logf("Instant replay: %zu objects, %zu samples, %zu KB", tracked_.size(), buffer_.Capacity(),
         buffer_.Bytes() / 1024);
    RunReport::Set("replayObjects", static_cast<long long>(tracked_.size()));
    RunReport::Set("replayBytes", static_cast<long long>(buffer_.Bytes()));
    RunReport::Set("replaysShown", 0LL);
}

// Writes one pose per tracked object. A destroyed object keeps its slot and is marked inactive, so
// the objects after it stay at their own index.
void Kora_InstantReplay::Record() {
    Kora_ReplayBuffer::Pose* poses = buffer_.Push();
    for (size_t i = 0; i < tracked_.size(); ++i) {
        const SceneObject* o = tracked_[i].Get();
        if (!o) {
            poses[i].active = false;
            continue;
        }
        const Transform& t = o->GetTransform();
        poses[i] = {t.Position(), t.Rotation(), o->ActiveInHierarchy()};
    }
}

bool Kora_InstantReplay::StartReplay() {
    if (playing_) return false;
    // Two samples are the least that can be blended between. They also prove that Begin has filled
    // tracked_, which makes reading its first entry valid; the car itself must still exist.
    if (buffer_.SampleCount() < 2 || !tracked_[0]) {
        Log("Instant replay: nothing recorded to show");
        return false;
    }
    World& world = GetWorld();
    // With time running, OnFrame would stop the replay on its next call anyway.
    if (world.time.timeScale > 0) {
        Log("Instant replay: the play is still running; the replay shows a stopped one only");
        return false;
    }
    playing_ = true;
    clock_ = 0;
    if (Canvas* canvas = gameOverCanvas.Get()) {
        // Remembered so that Stop gives the canvas back as it was rather than always switching it
        // on.
        canvasWasEnabled_ = canvas->IsEnabled();
        canvas->SetEnabled(false);
    }
    if (SceneObject* o = overlay.Get()) o->SetActive(true);

    standIns_.clear();
    // OwnsPart looks objects up here, so the set has to be complete before the first BuildStandIn.
    trackedSet_.clear();
    for (const auto& h : tracked_) trackedSet_.insert(h.Get());
    for (size_t i = 0; i < tracked_.size(); ++i) {
        SceneObject* original = tracked_[i].Get();
        bool everShown = false;
        for (size_t s = 0; s < buffer_.SampleCount() && !everShown; ++s) everShown = buffer_.At(s, i).active;
        standIns_.emplace_back(original && everShown ? BuildStandIn(*original) : nullptr);
    }

    // Switches off each enabled camera found and takes the one with the lowest depth as the model
    // for the replay's view. The replay camera is created after this loop, so it is not switched
    // off with them.
    Camera* main = nullptr;
    for (Camera* c : world.FindComponents<Camera>()) {
        if (!c->IsEnabled()) continue;
        if (!main || c->depth < main->depth) main = c;
        c->SetEnabled(false);
        hiddenCameras_.emplace_back(c);
    }
    SceneObject* rig = world.CreateObject("ReplayCamera");
    auto* view = rig->AddComponent<Camera>();
    if (main) {
        view->nearClip = main->nearClip;
        view->farClip = main->farClip;
        view->clearFlags = main->clearFlags;
        view->clearColor = main->clearColor;
        view->cullingMask = main->cullingMask;
        view->depth = main->depth;
        view->flareLayerEnabled = main->flareLayerEnabled;
        view->minHorizontalFov = main->minHorizontalFov;
    }
    view->fieldOfView = cameraFieldOfView;
    camera_ = rig;
    // Poses everything for time 0 before the first replay frame. The snap matters because
    // cameraPosition_ and cameraLook_ may still hold values from an earlier replay.
    ShowAt(0);
    PlaceCamera(0, /*snap=*/true);
    RunReport::Set("replaysShown", static_cast<long long>(++shown_));
    Logf("Instant replay: %.1f s at %.2fx", static_cast<double>(buffer_.Seconds()),
         static_cast<double>(playbackSpeed));
    return true;
}

bool Kora_InstantReplay::OwnsPart(const SceneObject& original, const SceneObject& part) const {
    // A part belongs to the nearest recorded object above it (a body on a child is its own), and
    // shows only while every object between is active.
    for (const SceneObject* o = &part; o && o != &original; o = o->Parent())
        if (!o->ActiveSelf() || trackedSet_.count(o)) return false;
    return true;
}

SceneObject* Kora_InstantReplay::BuildStandIn(SceneObject& original) {
    World& world = GetWorld();
    SceneObject* standIn = world.CreateObject("Replay " + original.name);
    standIn->layer = original.layer;
    const Transform& root = original.GetTransform();
    const Quaternion toLocal = Quaternion::Inverse(root.Rotation());
    auto place = [&](const SceneObject& part) {
        SceneObject* copy = world.CreateObject(part.name, standIn);
        copy->layer = part.layer;
        const Transform& t = part.GetTransform();
        copy->GetTransform().SetLocalPosition(toLocal * (t.Position() - root.Position()));
        copy->GetTransform().SetLocalRotation(toLocal * t.Rotation());
        copy->GetTransform().SetLocalScale(t.LossyScale());
        return copy;
    };
    for (MeshRenderer* part : original.GetComponentsInChildren<MeshRenderer>(/*includeInactive=*/true)) {
        // Static renderers are neither copied nor hidden; they stay visible where they are.
        if (!part->IsEnabled() || part->isStatic || !OwnsPart(original, part->Owner())) continue;
        CopyLook(*part, *place(part->Owner())->AddComponent<MeshRenderer>());
        // Hidden as soon as it is copied, and listed so that Stop re-enables just what this replay
        // switched off.
        part->SetEnabled(false);
        hiddenRenderers_.emplace_back(part);
    }
    for (Light* part : original.GetComponentsInChildren<Light>(/*includeInactive=*/true)) {
        if (!part->IsEnabled() || !OwnsPart(original, part->Owner())) continue;
        CopyLight(*part, *place(part->Owner())->AddComponent<Light>());
        part->SetEnabled(false);
        hiddenLights_.emplace_back(part);
    }
    for (BlobShadow* blob : original.GetComponents<BlobShadow>()) {
        if (!blob->IsEnabled()) continue;
        auto* copy = standIn->AddComponent<BlobShadow>();
        copy->width = blob->width;
        copy->length = blob->length;
        copy->opacity = blob->opacity;
        copy->alwaysShow = blob->alwaysShow;
        blob->SetEnabled(false);
        hiddenBlobs_.emplace_back(blob);
    }
    return standIn;
}

void Kora_InstantReplay::ShowAt(float seconds) {
    for (size_t i = 0; i < standIns_.size(); ++i) {
        SceneObject* standIn = standIns_[i].Get();
        if (!standIn) continue;
        const Kora_ReplayBuffer::Pose pose = buffer_.Blend(seconds, i);
        if (standIn->ActiveSelf() != pose.active) standIn->SetActive(pose.active);
        if (pose.active) standIn->GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    }
}

void Kora_InstantReplay::PlaceCamera(float dt, bool snap) {
    SceneObject* rig = camera_.Get();
    if (!rig) return;
    const Kora_ReplayBuffer::Pose car = buffer_.Blend(clock_, 0);
    // The way the car travels, not the way it faces: a car spinning through a crash does not swing
    // the camera round with it.
    Vector3 forward = buffer_.Blend(clock_ + kHeadingSpanSeconds, 0).position -
                      buffer_.Blend(clock_ - kHeadingSpanSeconds, 0).position;
    forward.y = 0;
    // Under half a metre of flat travel across the window (0.25 is 0.5 squared) gives no
    // dependable direction, so the car's facing is used. If that points almost straight up or
    // down, the world's forward is the last resort.
    if (forward.SqrMagnitude() < 0.25f) forward = car.rotation * Vector3::Forward(), forward.y = 0;
    forward = forward.SqrMagnitude() > 1e-6f ? forward.Normalized() : Vector3::Forward();
    const Vector3 right = Vector3::Cross(Vector3::Up(), forward);
    const float length = buffer_.Seconds();
    // Slides from cameraAhead in front of the car to the same distance behind it, so the car
    // drives past. With 6 m: 6 at the start, 3 after a quarter, 0 halfway, -6 at the end.
    const float ahead = cameraAhead * (1 - 2 * (length > 0 ? clock_ / length : 0));
    const Vector3 wanted = car.position + right * cameraSide + forward * ahead + Vector3::Up() * cameraHeight;
    const Vector3 look = car.position + Vector3::Up() * kLookHeight;
    if (snap) {
        cameraPosition_ = wanted;
        cameraLook_ = look;
    } else {
        // Eased toward where it should be, the aim faster than the place: a hand-held track.
        const float k = 1 - std::exp(-cameraFollowRate * dt);
        // The exponential form makes the easing independent of frame rate. At a follow rate of 4
        // and a 0.016 s frame the place closes about 6% of its gap and the aim about 17%.
        const float kLook = 1 - std::exp(-cameraFollowRate * 3 * dt);
        cameraPosition_ = cameraPosition_ + (wanted - cameraPosition_) * k;
        cameraLook_ = cameraLook_ + (look - cameraLook_) * kLook;
    }
    Transform& t = rig->GetTransform();
    t.SetPosition(cameraPosition_);
    t.LookAt(cameraLook_);
}

void Kora_InstantReplay::OnFrame() {
    if (!playing_) return;
    // Something set the play going again underneath (a continue): the stand-ins give way at once.
    if (GetWorld().time.timeScale > 0) return Stop();
    const Input& input = GetWorld().input;
    if (input.GetKeyDown("Escape") || input.GetKeyDown("PadB")) return Skip();
    // Unscaled time, because the time scale is 0 during a replay. At a speed of 0.5, four recorded
    // seconds take eight to watch.
    clock_ += Time().unscaledDeltaTime * playbackSpeed;
    if (clock_ >= buffer_.Seconds()) return Stop();
    ShowAt(clock_);
}

void Kora_InstantReplay::OnAfterFrame() {
    if (playing_) PlaceCamera(Time().unscaledDeltaTime, false);
}

// Does nothing without a running replay; otherwise Stop would set the canvas to a state remembered
// from an earlier one.
void Kora_InstantReplay::Skip() {
    if (playing_) Stop();
}

// Leaves buffer_ alone, so the same moments can be shown again.
void Kora_InstantReplay::Stop() {
    playing_ = false;
    clock_ = 0;
    World& world = GetWorld();
    // Hidden now, gone at the end of the frame: never drawn beside the originals they stood in for.
    for (auto& s : standIns_)
        if (SceneObject* o = s.Get()) {
            o->SetActive(false);
            world.Destroy(o);
        }
    standIns_.clear();
    if (SceneObject* rig = camera_.Get()) {
        rig->SetActive(false);
        world.Destroy(rig);
    }
    camera_.Reset();
    // Handles of objects destroyed in the meantime come back null and are passed over, here and in
    // the loops below.
    for (auto& r : hiddenRenderers_)
        if (MeshRenderer* m = r.Get()) m->SetEnabled(true);
    for (auto& l : hiddenLights_)
        if (Light* light = l.Get()) light->SetEnabled(true);
    for (auto& b : hiddenBlobs_)
        if (BlobShadow* blob = b.Get()) blob->SetEnabled(true);
    for (auto& c : hiddenCameras_)
        if (Camera* camera = c.Get()) camera->SetEnabled(true);
    hiddenRenderers_.clear();
    hiddenLights_.clear();
    hiddenBlobs_.clear();
    hiddenCameras_.clear();
    if (Canvas* canvas = gameOverCanvas.Get()) canvas->SetEnabled(canvasWasEnabled_);
    if (SceneObject* o = overlay.Get()) o->SetActive(false);
    Log("Instant replay: back to the panel");
}

// Without this the originals and their cameras would stay hidden, as the replay could no longer
// run to its end.
void Kora_InstantReplay::OnDisabled() {
    if (playing_) Stop();
}

}  // namespace kora
