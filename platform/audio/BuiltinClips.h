#pragma once
// The game's built-in sounds, synthesised from code at first use. Each recipe is deterministic and
// returns samples in -1..1. Vehicle loops are exactly periodic so they loop without a click; music
// loops fold their reverb tails onto their start for the same reason.

#include <cstddef>
#include <vector>

#include "platform/audio/synth/SampleBuffer.h"

namespace kora {

// What a recipe will make, known without making it: rate, channels and length.
struct ClipShape {
    int sampleRate;
    int channels;
    size_t frames;
};

struct BuiltinClip {
    const char* name;
    synth::SampleBuffer (*recipe)();
    bool loops;                       // meant to be played with loop on
    ClipShape (*shape)() = nullptr;   // set for the long clips (music), which may be left unmade
};

const std::vector<BuiltinClip>& BuiltinClipList();

namespace builtin {
constexpr int kEffectRate = 22050;  // Hz; toy-car sounds have little above 10 kHz
constexpr int kMusicRate = 32000;   // Hz; enough for cymbals

// VehicleSounds.cpp
synth::SampleBuffer EngineHum();
synth::SampleBuffer TrafficEngine();
synth::SampleBuffer EngineStart();
synth::SampleBuffer Horn();
synth::SampleBuffer Siren();
synth::SampleBuffer Crunch();
synth::SampleBuffer TankShot();
// PickupSounds.cpp
synth::SampleBuffer Coin();
synth::SampleBuffer BatteryBuzz();
synth::SampleBuffer LowBattery();
synth::SampleBuffer NearMiss();
// InterfaceSounds.cpp
synth::SampleBuffer Click();
synth::SampleBuffer Slide();
synth::SampleBuffer LevelComplete();
synth::SampleBuffer LevelFailed();
// AnimalSounds.cpp
synth::SampleBuffer Wolf();
synth::SampleBuffer Owl();
// MusicTracks.cpp
synth::SampleBuffer MusicMenu();
synth::SampleBuffer MusicFreeRoam();
synth::SampleBuffer MusicHighway();
ClipShape MusicMenuShape();
ClipShape MusicFreeRoamShape();
ClipShape MusicHighwayShape();
}  // namespace builtin

}  // namespace kora
