/*
 * Gives each object a process-wide increasing id and ties its anchor to its lifetime.
 */
#include "platform/core/Object.h"

#include <atomic>

namespace kora {
namespace {
std::atomic<uint64_t> gNextId{1};
}

Object::Object() : anchor_(std::make_shared<detail::Anchor>()), id_(gNextId++) { anchor_->target = this; }

Object::~Object() { anchor_->target = nullptr; }

}  // namespace kora
