#pragma once
// Sprites that fly, fall and fade: exhaust puffs, sparks, pickup confetti, splash bursts. Simulated on
// the CPU in game time (headless too); the renderer draws all systems in one or two draws. Play and
// Stop reach the systems on child objects as well, so an effect built of layers acts as one.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Field.h"
#include "platform/core/Math.h"

namespace kora {

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    static void Fields(FieldVisitor& f, ParticleBurst& b);
};

class ParticleSystem final : public Component {
public:
    enum class Sprite { Soft, Square, Spark };
    // Camera: sprites face the viewer. Ground: they lie flat on the horizontal plane, their length
    // along the particle's horizontal velocity (skid marks, puddles, scorch marks).
    enum class Facing { Camera, Ground };

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;            // seconds of one emission cycle
    float emissionRate = 10;       // particles per second while playing
    std::vector<ParticleBurst> bursts;
    float lifetime = 1.5f;         // seconds
    float lifetimeRandom = 0.3f;   // 0..1 of lifetime taken off at random
    float startSpeed = 4;          // m/s
    float speedRandom = 0.3f;      // 0..1
    float startSize = 0.25f;       // metres
    float sizeRandom = 0.3f;       // 0..1
    float endSize = 1;             // size multiplier at the end of life
    Color startColor = Color::White();
    Color startColor2 = Color::White();  // each particle picks between the two colours
    Color endColor{1, 1, 1, 0};    // tint reached at the end of life (alpha 0 fades out)
    float gravity = 0;             // multiples of gravity pulling down
    float drag = 0;                // 1/s speed loss
    Vector3 direction{0, 1, 0};    // local emission direction
    float spreadAngle = 25;        // degrees off the direction (180: every way)
    float radius = 0.1f;           // metres; particles start within this sphere
    int maxParticles = 300;        // at most kParticleLimit
    bool worldSpace = true;        // particles stay behind when the object moves
    bool additive = false;         // glowing (sparks, flames) instead of alpha blended
    Sprite sprite = Sprite::Soft;
    Facing facing = Facing::Camera;
    float groundLength = 1;        // Ground facing: length over width of the flat sprite
    bool recycleOldest = false;    // when full, EmitAt drops the oldest particle for the new one
                                   // (a trail that must keep up with its maker: skid marks)

    static void Fields(FieldVisitor& f, ParticleSystem& c);
    static constexpr int kParticleLimit = 20000;

    struct Particle {
        Vector3 position;  // world (or local when !worldSpace), metres
        Vector3 velocity;  // m/s
        float age = 0, lifetime = 1;
        float size = 0.25f;
        Color color;
    };

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // One particle at `position` moving with `velocity` (world when worldSpace, else local), with
    // this system's lifetime, size and colours: for effects whose emitter is not the object itself
    // (a mark under each wheel, lines around the view). Nothing when the system is full.
    void EmitAt(Vector3 position, Vector3 velocity);
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    size_t ParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Colour and size of a particle now (after the fade over its life).
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // Advances the simulation; OnFrame calls it with the frame's game time.
    void Simulate(float dtSeconds);

    void OnEnabled() override;
    void OnStart() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    float Random01();
    void Spawn();
    void Finish(Particle& p);
    bool MakeRoom();
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool started_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    uint64_t rng_ = 0;
};

}  // namespace kora

KORA_ENUM_NAMES(kora::ParticleSystem::Sprite, "Soft", "Square", "Spark");
KORA_ENUM_NAMES(kora::ParticleSystem::Facing, "Camera", "Ground");
