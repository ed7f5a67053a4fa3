/*
 * Empties a frame's plan for refilling, with the vectors keeping their capacity.
 */
#include "platform/render/FramePlan.h"

namespace kora {

// Camera, matrices, look, sun and quality keep their previous values.
void FramePlan::Clear() {
    lights.clear();
    lightmaps.clear();
    instances.clear();
    opaque.clear();
    transparent.clear();
    shadowCasters.clear();
    sprites.clear();
    spriteBatches.clear();
    shadow = {};
    shadowMode = ShadowMode::None;
    visibleObjects = culledObjects = triangles = vertices = shadowTriangles = 0;
}

}  // namespace kora
