/*
 * Holds toasts in a queue whose front is the one on screen, with the seconds each has left. Show
 * appends, Advance uses up time from the front, and Current and SecondsLeft read the front.
 */
#include "platform/services/Toasts.h"

#include <deque>

#include "platform/services/ServiceRecord.h"

namespace kora {
namespace {

struct Toast {
    std::string message;
    float seconds;
};

struct State {
    std::deque<Toast> queue;  // front is on screen
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void Toasts::Show(std::string_view message, Length length) {
    bool isLong = length == Length::Long;
    ServiceRecord::Add(std::string(isLong ? "toast long: " : "toast short: ") + ServiceRecord::Printable(message));
    auto& queue = S().queue;
    // With one toast showing and 16 waiting, the size is 17, so the oldest waiting one goes before
    // the new one is added.
    if (queue.size() > kMaxWaiting) queue.erase(queue.begin() + 1);  // keep the one on screen
    queue.push_back({std::string(message), isLong ? kLongSeconds : kShortSeconds});
}

std::string Toasts::Current() { return S().queue.empty() ? std::string() : S().queue.front().message; }

float Toasts::SecondsLeft() { return S().queue.empty() ? 0 : S().queue.front().seconds; }

void Toasts::Advance(float realSeconds) {
    auto& queue = S().queue;
    // Time left over carries on to the next toast: 3 s over two short ones ends the first and
    // leaves the second 1 s.
    while (!queue.empty() && realSeconds > 0) {
        float used = std::min(realSeconds, queue.front().seconds);
        queue.front().seconds -= used;
        realSeconds -= used;
        if (queue.front().seconds <= 0) queue.pop_front();
    }
}

void Toasts::Reset() { S().queue.clear(); }

}  // namespace kora
