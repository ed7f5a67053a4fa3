#include "platform/storage/DurableSync.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/core/Log.h"

namespace {
// Copies asked for and not yet finished. The page runs one copy at a time (pre.js); the last
// finishing one leaves everything written before it on IndexedDB.
int gPending = 0;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void kora_store_synced(int ok) {
    if (gPending > 0) --gPending;
    if (!ok) kora::Log("Stored settings: the browser did not keep the latest changes (IndexedDB); they are tried again with the next save");
}

namespace kora::detail {

void StartDurableSync() {
    ++gPending;
    EM_ASM({
        if (Module.koraSyncStore) Module.koraSyncStore();
        else Module._kora_store_synced(0);
    });
}

bool DurableSyncPending() { return gPending > 0; }

}  // namespace kora::detail
#else
namespace kora::detail {

void StartDurableSync() {}
bool DurableSyncPending() { return false; }

}  // namespace kora::detail
#endif
