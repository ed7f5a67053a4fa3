#pragma once
// Handle<T>: a reference to a scene object or component that reads as empty once its target has been
// destroyed. Components keep handles, never raw pointers, to anything they do not own.

#include <memory>

#include "platform/core/Object.h"

namespace kora {

class HandleBase {
public:
    Object* GetObject() const { return anchor_ ? anchor_->target : nullptr; }
    void Reset() { anchor_.reset(); }
    void SetObject(Object* o) { anchor_ = o ? o->Anchor() : nullptr; }

protected:
    std::shared_ptr<detail::Anchor> anchor_;
};

template <class T>
class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { SetObject(target); }

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    Handle& operator=(T* target) {
        SetObject(target);
        return *this;
    }
};

}  // namespace kora
