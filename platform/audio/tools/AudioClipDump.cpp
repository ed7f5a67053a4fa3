// Writes every built-in clip to NAME.wav in a folder and prints how long each took to synthesise,
// for listening to and inspecting the sounds:  kora_audio_dump OUT_DIR [NAME...]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/WavFile.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [NAME...]\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) names = kora::AudioClips::BuiltinNames();
    double totalMs = 0;
    for (const std::string& name : names) {
        auto start = std::chrono::steady_clock::now();
        const kora::AudioClip* clip = kora::AudioClips::Get(name);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        totalMs += ms;
        if (!clip) continue;
        std::string error;
        std::string path = std::string(argv[1]) + "/" + name + ".wav";
        if (!kora::WavFile::Write(path, *clip, error)) std::fprintf(stderr, "%s\n", error.c_str());
        std::printf("%-14s %6.2f s  %d Hz x%d  %7.2f ms\n", name.c_str(), clip->LengthSeconds(), clip->sampleRate,
                    clip->channels, ms);
    }
    std::printf("total synthesis %.1f ms\n", totalMs);
    return 0;
}
