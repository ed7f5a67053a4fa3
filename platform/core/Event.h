#pragma once
// A class-wide event: listeners subscribe with a token and unsubscribe with it. Raising an event
// without listeners does nothing. Listeners may unsubscribe while the event is being raised.

#include <functional>
#include <utility>
#include <vector>

namespace kora {

template <class... Args>
class Event {
public:
    using Token = unsigned;

    Token Subscribe(std::function<void(Args...)> listener) {
        listeners_.push_back({++nextToken_, std::move(listener)});
        return nextToken_;
    }
    void Unsubscribe(Token token) {
        for (auto& l : listeners_)
            if (l.token == token) l.fn = nullptr;
        if (raising_ == 0) Compact();
    }
    bool HasListeners() const {
        for (auto& l : listeners_)
            if (l.fn) return true;
        return false;
    }
    void Raise(Args... args) {
        ++raising_;
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i].fn) {
                auto fn = listeners_[i].fn;  // a listener may unsubscribe itself
                fn(args...);
            }
        if (--raising_ == 0) Compact();
    }
    void Clear() { listeners_.clear(); }

private:
    struct Listener {
        Token token;
        std::function<void(Args...)> fn;
    };
    void Compact() { std::erase_if(listeners_, [](const Listener& l) { return !l.fn; }); }
    std::vector<Listener> listeners_;
    Token nextToken_ = 0;
    int raising_ = 0;
};

}  // namespace kora
