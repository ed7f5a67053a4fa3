#pragma once
// A world with the audio system on the silent device, a listener at the origin, and the global
// listener state and the mix reset around each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Listener.h"
#include "platform/audio/synth/SampleBuffer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kora::test {

constexpr double kFrame = 1.0 / 60;

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kora-audio-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "audio");
        Listener::SetPaused(false);
        Listener::SetVolume(1);
        AudioMix::Reset();
        LogRecord::Clear();
        world = std::make_unique<World>(settings, dir.string());
        audio = AudioSystem::Install(*world, AudioDevice::Silent(voices));
        SceneObject* camera = world->CreateObject("Camera");
        camera->AddComponent<AudioListener>();
    }
    void TearDown() override {
        audio.reset();
        world.reset();
        Listener::SetPaused(false);
        Listener::SetVolume(1);
        AudioMix::Reset();
        std::filesystem::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(kFrame);
    }
    // Runs frames until `done` holds or `maxFrames` pass; returns the frames it took (-1: never).
    template <class F>
    int FramesUntil(F done, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            world->Tick(kFrame);
            if (done()) return i;
        }
        return -1;
    }
    // A mono clip of a given length, registered under `name` (a 1 kHz rate keeps the numbers round).
    static const AudioClip* TestClip(const std::string& name, double seconds) {
        AudioClip c;
        c.name = name;
        c.sampleRate = 1000;
        c.channels = 1;
        c.samples.assign(static_cast<size_t>(seconds * 1000), 1000);
        c.source = "test";
        return AudioClips::Add(std::move(c));
    }
    // The clip library lives for the whole process: a name never used before, so a test sees a
    // first lookup even when repeated.
    static std::string Fresh(const std::string& base) {
        static int counter = 0;
        return base + std::to_string(++counter);
    }
    AudioSource* LoopingSource(const std::string& name, const AudioClip* clip) {
        SceneObject* o = world->CreateObject(name);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->SetClip(clip);
        s->loop = true;
        s->Play();
        return s;
    }

    int voices = AudioDevice::kMaxVoices;
    std::filesystem::path dir;
    ProjectSettings settings;
    std::unique_ptr<World> world;
    std::unique_ptr<AudioSystem> audio;
};

}  // namespace kora::test
