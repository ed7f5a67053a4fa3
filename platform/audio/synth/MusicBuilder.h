#pragma once
// Writes a short music loop note by note: drums, bass, keys, pads, plucks and a lead, placed in
// beats. Finish() adds a room reverb, folds the tails that run past the loop point back onto the
// start (so the loop is seamless) and levels the mix.
//
// Music repeats itself, so each distinct note (part, pitch, length) is synthesised once and mixed
// in wherever it recurs; noisy drums keep a few takes each so repeats do not sound stamped.

#include <initializer_list>
#include <map>
#include <tuple>

#include "platform/audio/synth/Noise.h"
#include "platform/audio/synth/SampleBuffer.h"

namespace kora::synth {

class MusicBuilder {
public:
    MusicBuilder(int sampleRate, float beatsPerMinute, int bars, int beatsPerBar = 4);

    // The frames of a loop Finish() makes: its bars, tails folded in.
    static size_t LoopFrames(int sampleRate, float beatsPerMinute, int bars, int beatsPerBar = 4);

    float BeatSeconds() const { return 60.0f / bpm_; }
    int TotalBeats() const { return bars_ * beatsPerBar_; }

    // Drums. `beat` counts from 0 at the loop start; gain is 0..1.
    void Kick(float beat, float gain = 1);
    void Snare(float beat, float gain = 1);
    void Hat(float beat, float gain = 1, bool open = false);
    void Shaker(float beat, float gain = 1);

    // Pitched parts take MIDI note numbers (60 = middle C) and lengths in beats.
    void Bass(float beat, float beats, int note, float gain = 1);
    void Keys(float beat, float beats, std::initializer_list<int> notes, float gain = 1);
    void Pad(float beat, float beats, std::initializer_list<int> notes, float gain = 1);
    void Pluck(float beat, int note, float gain = 1, float pan = 0);
    void Lead(float beat, float beats, int note, float gain = 1);

    // Fraction of each part sent to the reverb.
    float reverbSend = 0.25f;

    // loop: folds the tails past the last beat onto the start (a music loop). Otherwise the tails
    // are kept and trailing silence trimmed (a jingle).
    SampleBuffer Finish(bool loop = true);

private:
    enum class Part { Kick, Snare, Hat, OpenHat, Shaker, Bass, Keys, Pad, Pluck, Lead };
    using NoteKey = std::tuple<Part, int, int, int>;  // part, MIDI note, length in ms, take

    // The cached mono rendering of a note, made on first use by the part's renderer.
    const SampleBuffer& Note(Part part, int note, float seconds, int take = 0);
    SampleBuffer Render(Part part, int note, float seconds, int take);
    void Mix(const SampleBuffer& note, size_t startFrame, float gain, float pan, float send);
    size_t FrameOf(float beat) const;
    int NextTake(int takes) { return static_cast<int>(takeCounter_++ % static_cast<unsigned>(takes)); }

    int sampleRate_;
    float bpm_;
    int bars_;
    int beatsPerBar_;
    SampleBuffer dry_;   // stereo
    SampleBuffer send_;  // mono, into the reverb
    std::map<NoteKey, SampleBuffer> notes_;
    unsigned takeCounter_ = 0;
    Noise humanise_;
};

}  // namespace kora::synth
