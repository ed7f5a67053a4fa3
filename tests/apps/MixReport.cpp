// Prints the measures of a recorded mix: kora_mix_report FILE.wav [FROM TO]
// (FROM..TO, in seconds, is the stretch the loudness is read over; the whole file by default).
#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "tests/apps/MixMeasure.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kora_mix_report FILE.wav [FROM TO]\n");
        return 2;
    }
    kora::test::MixRecording mix;
    std::string error;
    if (!mix.Load(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Both bounds are needed; FROM given alone is ignored and the whole file is read.
    double from = argc > 3 ? std::atof(argv[2]) : 0, to = argc > 3 ? std::atof(argv[3]) : mix.Seconds();
    auto st = mix.ShortTerm(from, to);
    // A stretch under 3 s has no short-term window, and these start values are then printed as
    // they stand.
    double lo = 0, hi = -200;
    for (double v : st) lo = std::min(lo, v), hi = std::max(hi, v);
    std::printf("%.1f s; peak %.2f dBFS%s; loudness %.1f LUFS over %.0f..%.0f s, short-term %.1f..%.1f\n", mix.Seconds(),
                mix.PeakDb(), mix.TouchesFullScale() ? " (FULL SCALE)" : "", mix.Loudness(from, to), from, to, lo, hi);
    std::vector<std::pair<double, double>> loudest;  // (peak, second)
    // The peaks are searched over the whole file in half-second slots, whatever FROM and TO say; a
    // shorter tail is left out.
    for (double t = 0; t + 0.5 <= mix.Seconds(); t += 0.5) loudest.emplace_back(mix.PeakDb(t, t + 0.5), t);
    // Sorting through reverse iterators puts the highest peak first; of equal peaks the later one
    // leads.
    std::sort(loudest.rbegin(), loudest.rend());
    std::printf("loudest:");
    for (size_t i = 0; i < loudest.size() && i < 6; ++i) std::printf(" %.2f dBFS at %.1f s;", loudest[i].first, loudest[i].second);
    std::printf("\n");
    for (const auto& m : mix.Marks()) {
        if (m.what != "play") {
            // Only a pause is measured, over the half second after it: -1 means it was still above
            // -70 dB at the end of that time. Other marks, such as a resume, print 0.
            std::printf("%8.3f %s: silent after %.3f s\n", m.seconds, m.what.c_str(),
                        m.what == "pause" ? mix.SilentAfter(m.seconds, m.seconds + 0.5, -70) : 0.0);
            continue;
        }
        const kora::AudioClip* c = kora::AudioClips::Get(m.clip);
        // Music and engines loop: no single moment to find.
        if (!c || c->LengthSeconds() > 2 || m.bus == "music" || m.bus == "engine" || m.bus == "traffic") continue;
        std::printf("%8.3f play %-14s %-9s %+6.1f dB over the bed\n", m.seconds, m.clip.c_str(), m.bus.c_str(),
                    mix.ClipOverBed(m.seconds, *c));
    }
    return 0;
}
