// Weak stand-ins for the renderer's half of DrawList2D.h (textures and the frame's overlay list), so
// these tests link while the renderer has not implemented them; the renderer's own definitions,
// linked whole, win as soon as they exist. Textures here only hand out ids, as they do headless.
#include <cstddef>
#include <cstdint>

#include "platform/render/DrawList2D.h"

namespace kora {
namespace Textures {
__attribute__((weak)) TextureId Create(int, int, const uint8_t*, bool) {
    static unsigned next = 1;
    return {next++};
}
__attribute__((weak)) void Update(TextureId, int, int, const uint8_t*) {}
__attribute__((weak)) void Destroy(TextureId) {}
}  // namespace Textures

__attribute__((weak)) DrawList2D& FrameOverlay() {
    static DrawList2D list;
    return list;
}
}  // namespace kora
