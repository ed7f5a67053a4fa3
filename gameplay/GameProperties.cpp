/*
 * Returns the properties already loaded, else tries to load them, falling back to one static set
 * of defaults.
 */
#include "gameplay/GameProperties.h"

#include <string>

#include "platform/core/Content.h"

namespace kora {

const Kora_Properties& GameProperties() {
    static const Kora_Properties defaults;
    static std::string failedFor;  // content folder of the last failed load
    static bool failed = false;
    // Checked before the remembered failure, so an instance set elsewhere takes over at once.
    if (Kora_Properties::instance) return *Kora_Properties::instance;
    if (failed && failedFor == Content::Dir()) return defaults;
    if (const Kora_Properties* p = Kora_Properties::Instance()) {
        failed = false;
        return *p;
    }
    failed = true;
    failedFor = Content::Dir();
    return defaults;
}

}  // namespace kora
