#include "platform/services/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kora::detail {

bool OpenInNewTab(const std::string& address) {
#ifdef __EMSCRIPTEN__
    // window.open returns null with "noopener" even when it opened: only a throw is a failure.
    return EM_ASM_INT({
        try {
            window.open(UTF8ToString($0), "_blank", "noopener,noreferrer");
            return 1;
        } catch (e) {
            return 0;
        }
    }, address.c_str()) != 0;
#else
    (void)address;
    return false;
#endif
}

}  // namespace kora::detail
