#include "platform/audio/VoiceAllocator.h"

#include <algorithm>
#include <numeric>

namespace kora {

VoiceAllocator::VoiceAllocator(int voices) : owners_(static_cast<size_t>(std::max(voices, 0)), 0) {}

VoiceAllocator::Plan VoiceAllocator::Assign(const std::vector<Request>& requests) {
    std::vector<size_t> order(requests.size());
    std::iota(order.begin(), order.end(), 0);
    auto score = [&](size_t i) {
        return requests[i].audibility * (byId_.count(requests[i].id) ? kHoldMargin : 1.0f);
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (requests[a].priority != requests[b].priority) return requests[a].priority < requests[b].priority;
        return score(a) > score(b);
    });
    std::vector<size_t> chosen;
    for (size_t i : order) {
        if (chosen.size() == owners_.size()) break;
        if (requests[i].audibility > kSilent) chosen.push_back(i);
    }

    Plan plan;
    std::unordered_map<uint64_t, int> next;
    for (size_t i : chosen)
        if (auto it = byId_.find(requests[i].id); it != byId_.end()) {
            next[requests[i].id] = it->second;
            plan.kept.emplace_back(i, it->second);
        }
    for (size_t v = 0; v < owners_.size(); ++v)
        if (owners_[v] != 0 && !next.count(owners_[v])) {
            plan.stopped.push_back(static_cast<int>(v));
            owners_[v] = 0;
        }
    size_t freeVoice = 0;
    for (size_t i : chosen) {
        if (next.count(requests[i].id)) continue;
        while (freeVoice < owners_.size() && owners_[freeVoice] != 0) ++freeVoice;
        if (freeVoice == owners_.size()) break;  // cannot happen: chosen.size() <= voices
        owners_[freeVoice] = requests[i].id;
        next[requests[i].id] = static_cast<int>(freeVoice);
        plan.started.emplace_back(i, static_cast<int>(freeVoice));
    }
    byId_ = std::move(next);
    return plan;
}

}  // namespace kora
