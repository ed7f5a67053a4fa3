/*
 * Turns key, mouse and axis reports into state that can be polled during a frame. The setters
 * compare each key or button report with the held state, so only a change marks a press or
 * release, and the mark lasts until BeginFrame clears it. BeginFrame therefore has to run before a
 * new frame's reports are fed in.
 */
#include "platform/core/Input.h"

namespace kora {
namespace {
template <class M>
bool Lookup(const M& m, std::string_view name) {
    auto it = m.find(std::string(name));
    return it != m.end() && it->second;
}
}  // namespace

bool Input::GetKey(std::string_view name) const { return Lookup(held_, name); }
bool Input::GetKeyDown(std::string_view name) const { return Lookup(down_, name); }
bool Input::GetKeyUp(std::string_view name) const { return Lookup(up_, name); }

bool Input::GetMouseButton(int b) const { return b >= 0 && b < 3 && buttons_[b]; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && buttonsDown_[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && buttonsUp_[b]; }

float Input::Axis(std::string_view name) const {
    auto it = axes_.find(std::string(name));
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::BeginFrame() {
    down_.clear();
    up_.clear();
    for (int i = 0; i < 3; ++i) buttonsDown_[i] = buttonsUp_[i] = false;
    // An ended touch stays readable until the next BeginFrame.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (auto& t : touches_)
        if (t.phase == Touch::Phase::Began || t.phase == Touch::Phase::Moved) t.phase = Touch::Phase::Stationary;
}

void Input::SetKey(std::string_view name, bool down) {
    std::string key(name);
    // A key seen for the first time enters as not held, so a release without a press marks
    // nothing.
    bool was = held_[key];
    if (down && !was) down_[key] = true;
    if (!down && was) up_[key] = true;
    held_[key] = down;
}

void Input::SetMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    if (down && !buttons_[b]) buttonsDown_[b] = true;
    if (!down && buttons_[b]) buttonsUp_[b] = true;
    buttons_[b] = down;
}

void Input::SetAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }

void Input::ReleaseAll() {
    // Going through SetKey marks each release for GetKeyUp. The key already exists, so nothing is
    // inserted while iterating.
    for (auto& [k, v] : held_)
        if (v) SetKey(k, false);
    for (int i = 0; i < 3; ++i) SetMouseButton(i, false);
    axes_.clear();
}

}  // namespace kora
