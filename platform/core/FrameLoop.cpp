#include "platform/core/FrameLoop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kora {

#ifdef __EMSCRIPTEN__
namespace {
std::function<bool()> gFrame;
std::function<void()> gDone;

void BrowserFrame() {
    if (gFrame()) return;
    emscripten_cancel_main_loop();
    if (gDone) gDone();
}
}  // namespace

void RunFrameLoop(std::function<bool()> frame, std::function<void()> done) {
    gFrame = std::move(frame);
    gDone = std::move(done);
    // 0: at the display's pace (requestAnimationFrame); true: the caller's stack is kept.
    emscripten_set_main_loop(BrowserFrame, 0, true);
}
#else
void RunFrameLoop(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    if (done) done();
}
#endif

}  // namespace kora
