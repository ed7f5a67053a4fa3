// `kora --check-content`: every scene of the build list and of content/scenes, every prefab and every
// data asset must load. Exit 0, or 2 with one line per problem.
#include <cstdio>
#include <filesystem>
#include <set>

#include "apps/kora/Programs.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/World.h"
#include "platform/storage/DataAsset.h"

namespace kora::app {

// Collects problems instead of stopping at the first, so one run lists them together. Only
// unreadable project settings end it early, since the steps below need them.
int RunContentCheck(const Options&) {
    // Keeps log lines from mixing with the problem list; the record itself is still read for the
    // data assets below.
    LogRecord::SetEcho(false);
    std::vector<std::string> problems;
    std::string error;
    auto settings = Content::LoadProjectSettings(error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::string dir = Content::Dir();
    World world(*settings, dir);

    // A set, so a scene that is both in the build list and on disk is checked once.
    std::set<std::string> scenes(settings->buildList.begin(), settings->buildList.end());
    std::error_code ec;
    // With `ec` a directory that cannot be opened gives an empty loop instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dir + "/scenes", ec))
        if (e.path().extension() == ".json") scenes.insert(settings->SceneOfFile(e.path().stem().string()));
    int sceneCount = 0, prefabCount = 0, assetCount = 0;
    for (const auto& name : scenes) {
        std::string path = dir + "/scenes/" + settings->SceneFile(name) + ".json";
        // Only a name from the build list can get here without a file; it is reported and left out
        // of sceneCount.
        if (!std::filesystem::exists(path)) {
            problems.push_back("build list names \"" + name + "\" but " + path + " is missing");
            continue;
        }
        // The opposite case, a file the build list does not name, is a problem too, but the scene
        // is still built to find its other faults.
        if (settings->BuildIndex(name) < 0) problems.push_back(path + ": not in the build list (content/project.json)");
        SceneBuilder builder(path, SceneBuilder::Kind::Scene, *settings, dir);
        // BuildAll runs only after Parse has succeeded; Error() then tells about whichever step
        // failed.
        if (!builder.Parse() || !builder.BuildAll()) problems.push_back(builder.Error());
        ++sceneCount;
    }
    for (const auto& name : PrefabLibrary::List(dir)) {
        if (!PrefabLibrary::Get(dir, *settings, name, &error)) problems.push_back(error);
        ++prefabCount;
    }
    std::set<std::string> checked;
    for (const auto& [name, check] : DataAssets::Checks()) {
        // Cleared before each check so that the last line, used as the message below, belongs to
        // this asset and not to an earlier one.
        LogRecord::Clear();
        if (!check()) {
            auto lines = LogRecord::Lines();
            problems.push_back(lines.empty() ? "data asset " + name + " did not load" : lines.back());
        }
        checked.insert(name);
        ++assetCount;
    }
    // Looks from the files' side: a .json whose name matches no registered check would otherwise
    // go unnoticed.
    for (const auto& e : std::filesystem::directory_iterator(dir + "/assets", ec))
        if (e.path().extension() == ".json" && !checked.count(e.path().stem().string()))
            problems.push_back(e.path().string() + ": no data asset class of that name is registered");

    for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    std::printf("content check: %d scenes, %d prefabs, %d data assets, %zu problems\n", sceneCount, prefabCount,
                assetCount, problems.size());
    return problems.empty() ? 0 : 2;
}

}  // namespace kora::app
