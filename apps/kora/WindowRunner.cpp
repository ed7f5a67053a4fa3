// `kora`: the game in a window. Until the renderer joins the build this runs the headless loop.
#include <cstdio>

#include "apps/kora/Programs.h"
#include "platform/core/Log.h"

namespace kora::app {

int RunWindow(const Options& o) {
    Log("No window in this build yet: running headless");
    return RunHeadless(o);
}

}  // namespace kora::app
