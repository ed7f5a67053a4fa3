/*
 * Keeps one process-wide table of shared, read-only meshes by name. Find builds a primitive the
 * first time it is asked for and caches it, while Register and Remove change the other names. Both
 * raise the generation on success, which lets callers keep a looked-up mesh until that number
 * moves.
 */
#include "platform/render/MeshLibrary.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/render/Primitives.h"

namespace kora::MeshLibrary {

namespace {
struct Library {
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> meshes;
    unsigned generation = 1;
};
Library& Lib() {
    static Library lib;
    return lib;
}
}  // namespace

std::shared_ptr<const Mesh> Find(std::string_view name) {
    Library& lib = Lib();
    auto it = lib.meshes.find(name);
    if (it != lib.meshes.end()) return it->second;
    Mesh m;
    if (!Primitives::Make(name, m)) return nullptr;
    auto shared = std::make_shared<const Mesh>(std::move(m));
    lib.meshes.emplace(std::string(name), shared);
    return shared;
}

bool Register(std::string name, Mesh mesh) {
    if (name.empty() || Primitives::IsPrimitiveName(name)) {
        Logf("MeshLibrary: cannot register a mesh named \"%s\" (empty or a built-in primitive)", name.c_str());
        return false;
    }
    if (!mesh.IsValid()) {
        Logf("MeshLibrary: mesh \"%s\" has indices past its %zu vertices or a partial triangle; not registered",
             name.c_str(), mesh.vertices.size());
        return false;
    }
    mesh.RecalculateBounds();
    Library& lib = Lib();
    // Replacing swaps only the table's pointer; whoever holds the old mesh keeps it alive.
    lib.meshes[std::move(name)] = std::make_shared<const Mesh>(std::move(mesh));
    ++lib.generation;
    return true;
}

bool Remove(std::string_view name) {
    Library& lib = Lib();
    auto it = lib.meshes.find(name);
    if (it == lib.meshes.end() || Primitives::IsPrimitiveName(name)) return false;
    lib.meshes.erase(it);
    ++lib.generation;
    return true;
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const char* p : {"Box", "Cylinder", "Sphere", "Plane", "Wheel", "Ramp", "RoundedBox"}) out.emplace_back(p);
    // Primitives cached by Find are skipped here, as the fixed list already names them.
    for (const auto& [name, mesh] : Lib().meshes)
        if (!Primitives::IsPrimitiveName(name)) out.push_back(name);
    return out;
}

unsigned Generation() { return Lib().generation; }

}  // namespace kora::MeshLibrary
