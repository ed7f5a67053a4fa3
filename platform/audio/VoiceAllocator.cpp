/*
 * Shares a fixed set of voices among competing sounds, one Assign call at a time. A call ranks the
 * requests, chooses at most as many as there are voices, then compares that choice with the
 * holders remembered from the previous call to report which voices stop, carry on or start.
 * Ownership changes as the plan is built, so plans must be applied in order.
 */
#include "platform/audio/VoiceAllocator.h"

#include <algorithm>
#include <numeric>

namespace kora {

VoiceAllocator::VoiceAllocator(int voices) : owners_(static_cast<size_t>(std::max(voices, 0)), 0) {}

int VoiceAllocator::VoiceOf(uint64_t id) const {
    // A handful of voices: a scan beats a hash table, and allocates nothing.
    for (const auto& [sound, voice] : byId_)
        if (sound == id) return voice;
    return -1;
}

VoiceAllocator::Plan VoiceAllocator::Assign(const std::vector<Request>& requests) {
    order_.resize(requests.size());
    std::iota(order_.begin(), order_.end(), 0);
    scores_.resize(requests.size());
    // A held sound at 0.5 scores 0.625 and so outranks a newcomer at 0.6 of the same priority.
    for (size_t i = 0; i < requests.size(); ++i)
        scores_[i] = requests[i].audibility * (VoiceOf(requests[i].id) >= 0 ? kHoldMargin : 1.0f);
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        if (requests[a].priority != requests[b].priority) return requests[a].priority < requests[b].priority;
        return scores_[a] > scores_[b];
    });
    chosen_.clear();
    for (size_t i : order_) {
        if (chosen_.size() == owners_.size()) break;
        if (requests[i].audibility > kSilent) chosen_.push_back(i);
    }

    Plan plan;
    next_.clear();
    auto inNext = [&](uint64_t id) {
        return std::any_of(next_.begin(), next_.end(), [id](const auto& e) { return e.first == id; });
    };
    for (size_t i : chosen_)
        if (int voice = VoiceOf(requests[i].id); voice >= 0) {
            if (!inNext(requests[i].id)) next_.emplace_back(requests[i].id, voice);
            plan.kept.emplace_back(i, voice);
        }
    // Releasing comes before placing, so a voice lost here can be reused in the same call. Zero
    // marks a free voice, hence sound ids must be nonzero.
    for (size_t v = 0; v < owners_.size(); ++v)
        if (owners_[v] != 0 && !inNext(owners_[v])) {
            plan.stopped.push_back(static_cast<int>(v));
            owners_[v] = 0;
        }
    size_t freeVoice = 0;
    for (size_t i : chosen_) {
        // Skips kept sounds, and a repeated id that was already placed.
        if (inNext(requests[i].id)) continue;
        while (freeVoice < owners_.size() && owners_[freeVoice] != 0) ++freeVoice;
        if (freeVoice == owners_.size()) break;  // cannot happen: chosen.size() <= voices
        owners_[freeVoice] = requests[i].id;
        next_.emplace_back(requests[i].id, static_cast<int>(freeVoice));
        plan.started.emplace_back(i, static_cast<int>(freeVoice));
    }
    byId_.swap(next_);
    return plan;
}

}  // namespace kora
