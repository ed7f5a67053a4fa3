#pragma once
// What the last frame cost, for the developer overlay and the benchmarks.

#include <cstddef>

namespace kora {

struct RenderStats {
    size_t drawCalls = 0;        // every draw the GPU was asked for (shadow, sky, scene, sprites, overlay)
    size_t shadowDrawCalls = 0;  // of those, into the shadow map
    size_t triangles = 0;        // main pass
    size_t vertices = 0;         // main pass, through the vertex shader
    size_t shadowTriangles = 0;  // into the shadow map
    size_t instances = 0;        // objects drawn through instancing and merged cells
    size_t visibleObjects = 0;
    size_t culledObjects = 0;
    size_t staticCells = 0;
    size_t lights = 0;           // point and spot lights in use
    double frameMs = 0;          // wall time since the previous frame
    double cpuMs = 0;            // time spent in the renderer this frame (planning and GL calls)
    double planMs = 0;           // of that, working out what to draw (culling, batching, sprites)
    double gpuWaitMs = 0;        // blocked in the buffer swap, waiting for the GPU to finish the last frame
    int width = 0, height = 0;   // window pixels
    int sceneWidth = 0, sceneHeight = 0;  // after the resolution scale
    long long frames = 0;
};

}  // namespace kora
