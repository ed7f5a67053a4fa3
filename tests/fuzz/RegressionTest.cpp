// Every input the fuzzer ever found crashing, and the seed corpus, goes through the loader in the
// ordinary test run too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"

// Feeds each stored input to the scene loader twice, once as a scene and once as a prefab. Either
// it builds, and its roots are dropped again, or it is refused with a message.
TEST(SceneFuzzRegressions, KnownInputsAreRefusedOrLoadedWithoutCrashing) {
    kora::LogRecord::SetEcho(false);
    kora::ProjectSettings settings;
    kora::World world(settings, kora::Content::Dir());
    int inputs = 0;
    for (const char* folder : {"regressions", "corpus"}) {
        std::error_code ec;
        // With an error code, a folder that can't be opened gives an empty loop instead of an
        // exception.
        for (const auto& e : std::filesystem::directory_iterator(std::string(KORA_SOURCE_DIR) + "/tests/fuzz/" + folder, ec)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            for (auto kind : {kora::SceneBuilder::Kind::Scene, kora::SceneBuilder::Kind::Prefab}) {
                kora::SceneBuilder builder(e.path().string(), kind, settings, kora::Content::Dir());
                if (builder.ParseText(text.str()) && builder.BuildAll()) {
                    auto roots = builder.TakeRoots();
                } else {
                    EXPECT_FALSE(builder.Error().empty()) << e.path();
                }
            }
            ++inputs;
        }
    }
    // Fails the test if neither folder gave a file, since the loops alone would then pass without
    // checking anything.
    EXPECT_GT(inputs, 0);
    kora::LogRecord::SetEcho(true);
}
