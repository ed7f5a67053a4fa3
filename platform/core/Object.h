#pragma once
// Base of everything a handle can point at: scene objects and components. An object owns a small
// shared anchor; handles hold the anchor, and the anchor is cleared when the object dies, so a
// stale handle reads as empty instead of dangling.

#include <cstdint>
#include <memory>

namespace kora {

class Object;

namespace detail {
struct Anchor {
    Object* target = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint64_t InstanceId() const { return id_; }
    const std::shared_ptr<detail::Anchor>& Anchor() const { return anchor_; }

private:
    std::shared_ptr<detail::Anchor> anchor_;
    uint64_t id_;
};

}  // namespace kora
