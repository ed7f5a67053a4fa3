// libFuzzer target: any bytes as a scene file, then as a prefab file. The loader must refuse bad input
// with a message and never crash, leak or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool init = [] {
        kora::LogRecord::SetEcho(false);
        return true;
    }();
    (void)init;
    static kora::ProjectSettings settings = [] {
        std::string error;
        auto s = kora::Content::LoadProjectSettings(error);
        return s ? *s : kora::ProjectSettings();
    }();
    static kora::World world(settings, kora::Content::Dir());
    std::string text(reinterpret_cast<const char*>(data), size);
    for (auto kind : {kora::SceneBuilder::Kind::Scene, kora::SceneBuilder::Kind::Prefab}) {
        kora::SceneBuilder builder("fuzz.json", kind, settings, kora::Content::Dir());
        if (builder.ParseText(text) && builder.BuildAll()) {
            auto roots = builder.TakeRoots();  // built, then dropped without joining the world
        }
    }
    return 0;
}
