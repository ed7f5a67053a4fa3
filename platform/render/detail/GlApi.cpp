/*
 * Holds the one definition of each GL function pointer, null until Load fills it.
 */
#include "platform/render/detail/GlApi.h"

namespace kora::gl {

#define KORA_GL_DEFINE(type, name) type name = nullptr;
KORA_GL_FUNCTIONS(KORA_GL_DEFINE)
#undef KORA_GL_DEFINE

namespace {
bool gLoaded = false;
}

bool Load(void* (*getProcAddress)(const char* name), std::string& error) {
    // Load tries the whole list before giving up, so one run names each missing function,
    // separated by commas.
    error.clear();
#define KORA_GL_LOAD(type, name)                                               \
    name = reinterpret_cast<type>(getProcAddress("gl" #name));                 \
    if (!name) error += (error.empty() ? "" : ", ") + std::string("gl" #name);
    KORA_GL_FUNCTIONS(KORA_GL_LOAD)
#undef KORA_GL_LOAD
    gLoaded = error.empty();
    if (!gLoaded) error = "OpenGL functions missing: " + error;
    return gLoaded;
}

bool Loaded() { return gLoaded; }

}  // namespace kora::gl
