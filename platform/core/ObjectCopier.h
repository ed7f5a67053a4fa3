#pragma once
// Copies an object tree with its components and declared field values. References that point into
// the copied tree are redirected to the copy; references to anything else are kept.

#include <memory>

#include "platform/core/SceneObject.h"

namespace kora {

class ObjectCopier {
public:
    // A detached copy (no world): the caller adopts it into a world or a template library.
    static std::unique_ptr<SceneObject> Copy(const SceneObject& original);
};

}  // namespace kora
