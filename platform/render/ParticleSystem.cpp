#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TimeState.h"
#include "platform/render/RenderScene.h"

namespace kora {

KORA_REGISTER_COMPONENT(ParticleSystem);

void ParticleBurst::Fields(FieldVisitor& f, ParticleBurst& b) {
    f("time", b.time);
    f("count", b.count);
}

void ParticleSystem::Fields(FieldVisitor& f, ParticleSystem& c) {
    f("playOnAwake", c.playOnAwake);
    f("looping", c.looping);
    f("duration", c.duration);
    f("emissionRate", c.emissionRate);
    f("bursts", c.bursts);
    f("lifetime", c.lifetime);
    f("lifetimeRandom", c.lifetimeRandom);
    f("startSpeed", c.startSpeed);
    f("speedRandom", c.speedRandom);
    f("startSize", c.startSize);
    f("sizeRandom", c.sizeRandom);
    f("endSize", c.endSize);
    f("startColor", c.startColor);
    f("startColor2", c.startColor2);
    f("endColor", c.endColor);
    f("gravity", c.gravity);
    f("drag", c.drag);
    f("direction", c.direction);
    f("spreadAngle", c.spreadAngle);
    f("radius", c.radius);
    f("maxParticles", c.maxParticles);
    f("worldSpace", c.worldSpace);
    f("additive", c.additive);
    f("sprite", c.sprite);
    f("facing", c.facing);
    f("groundLength", c.groundLength);
    f("recycleOldest", c.recycleOldest);
}

// Particles draw from their own generator so effects never shift the world's seeded random
// sequence (replays and scripted runs stay the same with or without a window).
float ParticleSystem::Random01() {
    if (rng_ == 0) rng_ = InstanceId() * 0x9E3779B97F4A7C15ull + 1;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return static_cast<float>(rng_ >> 40) / static_cast<float>(1u << 24);
}

void ParticleSystem::Play(bool withChildren) {
    if (!playing_) {
        playing_ = true;
        cycleTime_ = 0;
        emitCarry_ = 0;
    }
    if (withChildren)
        for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>())
            if (p != this) p->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
    if (withChildren)
        for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>())
            if (p != this) p->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* p : Owner().GetComponentsInChildren<ParticleSystem>())
            if (p != this) p->Clear(false);
}

void ParticleSystem::Spawn() {
    if (static_cast<int>(particles_.size()) >= std::clamp(maxParticles, 0, kParticleLimit)) return;
    Particle p;
    // A direction inside the cone around `direction`: tilt by a random angle, spin at random.
    Vector3 axis = direction.SqrMagnitude() > 1e-8f ? direction.Normalized() : Vector3::Up();
    float spread = Mathf::Clamp(spreadAngle, 0.0f, 180.0f) * kDegToRad;
    float cosT = 1 - Random01() * (1 - std::cos(spread));
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = Random01() * 2 * kPi;
    Vector3 helper = std::abs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    Vector3 u = Vector3::Cross(helper, axis).Normalized(), w = Vector3::Cross(axis, u);
    Vector3 dir = axis * cosT + u * (sinT * std::cos(phi)) + w * (sinT * std::sin(phi));
    Vector3 offset{Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1};
    offset = offset * radius;
    float speed = startSpeed * (1 - speedRandom * Random01());
    if (worldSpace) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(offset);
        p.velocity = t.TransformDirection(dir) * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    Finish(p);
}

void ParticleSystem::Finish(Particle& p) {
    p.lifetime = std::max(0.01f, lifetime * (1 - Mathf::Clamp01(lifetimeRandom) * Random01()));
    p.size = startSize * (1 - Mathf::Clamp01(sizeRandom) * Random01());
    p.color = Color::Lerp(startColor, startColor2, Random01());
    particles_.push_back(p);
}

bool ParticleSystem::MakeRoom() {
    const auto cap = static_cast<size_t>(std::clamp(maxParticles, 0, kParticleLimit));
    if (particles_.size() < cap) return true;
    if (!recycleOldest || cap == 0) return false;
    // Particles stay in the order they were born, so the oldest is the first.
    particles_.erase(particles_.begin());
    return true;
}

void ParticleSystem::EmitAt(Vector3 position, Vector3 velocity) {
    if (!MakeRoom()) return;
    Particle p;
    p.position = position;
    p.velocity = velocity;
    Finish(p);
}

void ParticleSystem::Emit(int count) {
    // Never more than the room left: a huge rate or burst from a scene file costs nothing extra.
    const int cap = std::clamp(maxParticles, 0, kParticleLimit);
    const int room = cap - static_cast<int>(particles_.size());
    for (int i = 0; i < std::min(count, room); ++i) Spawn();
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move what is alive.
    const float g = -9.81f * gravity;
    const float dragFactor = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    Vector3 gravityLocal{0, g, 0};
    if (!worldSpace) gravityLocal = GetTransform().InverseTransformDirection(gravityLocal);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravityLocal * dt) * dragFactor;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    const float cycle = std::max(duration, 0.01f);
    float remaining = dt;
    // A step over many cycles (a long hitch, a huge value) only plays out the last few: older
    // particles would mostly have died anyway, and the loop stays short.
    if (looping && remaining > cycle * 8) remaining = cycle * 2 + std::fmod(remaining, cycle);
    // Emit over the cycle, bursts at their times; a looping system starts a new cycle each duration.
    while (remaining > 0 && playing_) {
        float step = std::min(remaining, cycle - cycleTime_);
        float before = cycleTime_;
        cycleTime_ += step;
        remaining -= step;
        emitCarry_ = std::min(emitCarry_ + std::max(0.0f, emissionRate) * step, static_cast<float>(kParticleLimit));
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
        // Each burst fires once per cycle, in the step whose [before, now) holds its time.
        for (const ParticleBurst& b : bursts) {
            float at = Mathf::Clamp(b.time, 0.0f, cycle * 0.999f);
            if (at >= before && at < cycleTime_) Emit(std::clamp(b.count, 0, 100000));
        }
        if (cycleTime_ >= cycle - 1e-6f) {
            if (looping) {
                cycleTime_ = 0;
            } else {
                playing_ = false;
            }
        }
    }
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    float t = Mathf::Clamp01(p.age / p.lifetime);
    return {p.color.r * Mathf::Lerp(1, endColor.r, t), p.color.g * Mathf::Lerp(1, endColor.g, t),
            p.color.b * Mathf::Lerp(1, endColor.b, t), p.color.a * Mathf::Lerp(1, endColor.a, t)};
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.size * Mathf::Lerp(1, endSize, Mathf::Clamp01(p.age / p.lifetime));
}

// Playing on awake waits for OnStart the first time, so code that adds a system and then sets its
// fields (playOnAwake = false) gets what it set; later re-enables play at once.
void ParticleSystem::OnEnabled() {
    RenderScene::Add(GetWorld(), &RenderScene::particles, this);
    if (playOnAwake && started_) Play();
}
void ParticleSystem::OnStart() {
    started_ = true;
    // The whole pool up front: a playing effect then never allocates.
    particles_.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, kParticleLimit)));
    if (playOnAwake && !playing_) Play();
}
void ParticleSystem::OnDisabled() {
    playing_ = false;
    particles_.clear();
    RenderScene::Remove(GetWorld(), &RenderScene::particles, this);
}
void ParticleSystem::OnFrame() { Simulate(Time().deltaTime); }

}  // namespace kora
