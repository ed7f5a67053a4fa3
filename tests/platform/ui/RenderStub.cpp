// Stand-in for the renderer's half of DrawList2D.h, for as long as kora_render does not define it:
// textures only remember their sizes, as they do headless. The definitions are weak, so the
// renderer's own win as soon as they exist.
#include <cstddef>  // size_t, which DrawList2D.h uses without including
#include <map>

#include "platform/render/DrawList2D.h"

namespace kora {
namespace {
struct Size {
    int w, h;
};
std::map<unsigned, Size>& Live() {
    static std::map<unsigned, Size> live;
    return live;
}
unsigned gNext = 1;
}  // namespace

namespace Textures {
__attribute__((weak)) TextureId Create(int width, int height, const uint8_t*, bool) {
    unsigned id = gNext++;
    Live()[id] = {width, height};
    return {id};
}
__attribute__((weak)) void Update(TextureId id, int width, int height, const uint8_t*) {
    if (Live().count(id.value)) Live()[id.value] = {width, height};
}
__attribute__((weak)) TextureId CreateCoverage(int width, int height) { return Create(width, height, nullptr, true); }
__attribute__((weak)) void UpdateCoverage(TextureId, int, int, int, int, const uint8_t*) {}
__attribute__((weak)) void Destroy(TextureId id) { Live().erase(id.value); }
}  // namespace Textures

__attribute__((weak)) DrawList2D& FrameOverlay() {
    static DrawList2D list;
    return list;
}

}  // namespace kora
