#pragma once
// The built-in shapes, each fitting the unit cube centred on the origin so an object's scale is its
// size in metres: "Box", "Cylinder" (axis Y), "Sphere", "Plane" (XZ, facing up, subdivided so
// per-vertex lights still make pools), "Wheel" (axle X: dark tyre, white hub the renderer colour
// tints), "Ramp" (a wedge rising toward +Z) and "RoundedBox" (a box with chamfered edges: chunky toy
// bodies and cabins).

#include <string_view>

#include "platform/render/Mesh.h"

namespace kora::Primitives {

Mesh Box();
Mesh Cylinder(int segments = 20);
Mesh Sphere(int segments = 20, int rings = 12);
Mesh Plane(int divisions = 8);
Mesh Wheel(int segments = 20);
Mesh Ramp();
// A box with chamfered edges, in metres (not unit): the chunky toy-car body.
Mesh BevelBox(Vector3 size, float bevel);

// True for the names above; `out` receives the shape.
bool Make(std::string_view name, Mesh& out);
bool IsPrimitiveName(std::string_view name);

}  // namespace kora::Primitives
