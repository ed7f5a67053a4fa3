#pragma once
// Meshes by name: the primitives ("Box", "Cylinder", "Sphere", "Plane", "Wheel", "Ramp", "RoundedBox") and those
// content code builds (MeshBuilder) and registers, so MeshRenderer's `mesh` field in a scene file can
// name them. Shared by every world of the process.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Mesh.h"

namespace kora::MeshLibrary {

// nullptr for an unknown name.
std::shared_ptr<const Mesh> Find(std::string_view name);
// Adds or replaces a mesh; renderers naming it switch to the new one on their next frame. Refuses
// (returns false, logs) primitive names, an empty name and meshes with bad indices.
bool Register(std::string name, Mesh mesh);
bool Remove(std::string_view name);
std::vector<std::string> Names();
// Grows with every Register/Remove, so renderers know to look their mesh up again.
unsigned Generation();

}  // namespace kora::MeshLibrary
