/*
 * Turns camera settings and the object's transform into view and projection matrices, and converts
 * points between world, viewport and screen. The conversions use the same effective field of view
 * and aspect as the projection, so picking agrees with the picture. Enabled cameras are listed in
 * the world's RenderScene, from which the draw order and the main camera are taken.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/RenderScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(Camera);

namespace {
// One screen size shared by all cameras; SetScreenSize keeps both at 1 or more, so Aspect never
// divides by zero.
int gScreenWidth = 1280, gScreenHeight = 720;
}

void Camera::Fields(FieldVisitor& f, Camera& c) {
    f("fieldOfView", c.fieldOfView);
    f("nearClip", c.nearClip);
    f("farClip", c.farClip);
    f("clearFlags", c.clearFlags);
    f("clearColor", c.clearColor);
    f("cullingMask", c.cullingMask);
    f("depth", c.depth);
    f("flareLayerEnabled", c.flareLayerEnabled);
    f("minHorizontalFov", c.minHorizontalFov);
}

float Camera::EffectiveFieldOfView() const {
    float fov = Mathf::Clamp(fieldOfView, 1.0f, 179.0f);
    if (minHorizontalFov <= 0) return fov;
    float h = Mathf::Clamp(minHorizontalFov, 1.0f, 170.0f);
    // Vertical angle that gives the wanted horizontal one. For 60 degrees at an aspect of 0.5: tan
    // 30 is 0.577, divided by 0.5 is 1.155, which makes about 98 degrees. The larger of this and
    // fieldOfView wins.
    float needed = 2 * std::atan(std::tan(h * kDegToRad * 0.5f) / Aspect()) * kRadToDeg;
    return Mathf::Clamp(std::max(fov, needed), 1.0f, 150.0f);
}

void Camera::SetScreenSize(int w, int h) {
    gScreenWidth = std::max(1, w);
    gScreenHeight = std::max(1, h);
}
int Camera::ScreenWidth() { return gScreenWidth; }
int Camera::ScreenHeight() { return gScreenHeight; }

float Camera::Aspect() const { return static_cast<float>(gScreenWidth) / static_cast<float>(gScreenHeight); }

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return Matrix4::View(t.Position(), t.Rotation());
}

Matrix4 Camera::ProjectionMatrix() const {
    float n = std::max(nearClip, 1e-3f);
    // Keeps the far plane beyond the near one, since equal planes would make the projection divide
    // by zero.
    float f = std::max(farClip, n + 1e-2f);
    return Matrix4::Perspective(EffectiveFieldOfView(), Aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 v = ViewMatrix().MultiplyPoint(world);  // camera space: x right, y up, z forward
    float tanHalf = std::tan(EffectiveFieldOfView() * kDegToRad * 0.5f);
    // Avoids dividing by zero at the camera's own plane while keeping the sign. The returned z is
    // the true depth, negative for points behind the camera.
    float w = std::abs(v.z) < 1e-6f ? (v.z < 0 ? -1e-6f : 1e-6f) : v.z;
    float ndcX = v.x / (w * tanHalf * Aspect());
    float ndcY = v.y / (w * tanHalf);
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 p = WorldToViewportPoint(world);
    return {p.x * static_cast<float>(gScreenWidth), p.y * static_cast<float>(gScreenHeight), p.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    float tanHalf = std::tan(EffectiveFieldOfView() * kDegToRad * 0.5f);
    // The z of a viewport point is its depth in front of the camera in world units, so z = 0 gives
    // the camera's position whatever x and y are.
    float z = viewport.z;
    Vector3 local{(viewport.x * 2 - 1) * z * tanHalf * Aspect(), (viewport.y * 2 - 1) * z * tanHalf, z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(
        {screen.x / static_cast<float>(gScreenWidth), screen.y / static_cast<float>(gScreenHeight), screen.z});
}

Camera::Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    Vector3 origin = GetTransform().Position();
    // Any depth above zero gives the same direction; 1 is enough.
    Vector3 far = ViewportToWorldPoint({viewport.x, viewport.y, 1});
    return {origin, (far - origin).Normalized()};
}

Camera::Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(
        {screen.x / static_cast<float>(gScreenWidth), screen.y / static_cast<float>(gScreenHeight), 1});
}

std::vector<Camera*> Camera::AllInDrawOrder(World& world) {
    std::vector<Camera*> out;
    if (RenderScene* s = RenderScene::Find(world)) out = s->cameras;
    // Sorts a copy, lower depth first; cameras of equal depth keep their order in the RenderScene.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::MainOf(World& world) {
    RenderScene* s = RenderScene::Find(world);
    if (!s || s->cameras.empty()) return nullptr;
    for (Camera* c : s->cameras)
        if (c->Owner().CompareTag("MainCamera")) return c;
    // With no tagged camera, the first one listed stands in.
    return s->cameras.front();
}

Camera* Camera::Main() {
    World* w = World::CurrentOrNull();
    return w ? MainOf(*w) : nullptr;
}

void Camera::OnEnabled() { RenderScene::Add(GetWorld(), &RenderScene::cameras, this); }
void Camera::OnDisabled() { RenderScene::Remove(GetWorld(), &RenderScene::cameras, this); }

}  // namespace kora
