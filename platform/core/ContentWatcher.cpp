/*
 * Compares file stamps between polls and hands a changed file, once it has stopped changing, to
 * the loader for its folder. A change is noticed against known_, waits in settling_ and goes to
 * Take, which reloads an asset at once but only sets reloadScene_ for what needs the scene built
 * again. PollNow acts on that flag after the settled files are taken, and OnSceneLoaded finishes
 * the reload by putting the camera back. The expected paths and the last problem are statics
 * shared by all watchers without a lock, so calls belong on one thread.
 */
#include "platform/core/ContentWatcher.h"

#include <set>

#include "platform/core/Log.h"
#include "platform/core/PrefabLibrary.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/Transform.h"

namespace kora {
namespace {
constexpr auto kPollEvery = std::chrono::milliseconds(250);

// Paths are matched as whole strings, so ExpectChange needs the spelling Scan produces: the
// content folder as given to the constructor, then "/prefabs/" and the file name, for example.
std::set<std::string>& Expected() {
    static std::set<std::string> paths;
    return paths;
}
std::string& LastProblem() {
    static std::string problem;
    return problem;
}

std::string Folder(const std::filesystem::path& p) { return p.parent_path().filename().string(); }
}  // namespace

ContentWatcher::ContentWatcher(std::string contentDir, AssetReloader reloadAsset)
    : dir_(std::move(contentDir)), reloadAsset_(std::move(reloadAsset)) {
    // The files as they stand at the start are the baseline; one that appears later has no entry
    // and counts as changed.
    known_ = Scan();
    Logf("Watching %s for changes (%zu files)", dir_.c_str(), known_.size());
}

void ContentWatcher::ExpectChange(const std::string& path) { Expected().insert(path); }
const std::string& ContentWatcher::Problem() { return LastProblem(); }

std::map<std::string, ContentWatcher::Stamp> ContentWatcher::Scan() const {
    std::map<std::string, Stamp> files;
    std::error_code ec;
    // A file that vanishes between the listing and the reading of its stamp is left out instead of
    // throwing.
    auto add = [&](const std::filesystem::path& p) {
        Stamp s;
        s.size = std::filesystem::file_size(p, ec);
        if (ec) return;
        s.time = std::filesystem::last_write_time(p, ec);
        if (!ec) files[p.string()] = s;
    };
    add(dir_ + "/project.json");
    for (const char* sub : {"scenes", "prefabs", "assets"})
        for (const auto& e : std::filesystem::directory_iterator(dir_ + "/" + sub, ec))
            if (e.path().extension() == ".json") add(e.path());
    return files;
}

void ContentWatcher::OnFrameEnd(World& world) {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextPoll_) return;
    nextPoll_ = now + kPollEvery;
    PollNow(world);
}

void ContentWatcher::PollNow(World& world) {
    const auto files = Scan();
    // What settled since the last poll goes in now.
    for (auto it = settling_.begin(); it != settling_.end();) {
        auto f = files.find(it->first);
        if (f != files.end() && f->second == it->second) {
            // Stored before Take, so a refused file is not tried again at each poll, only after it
            // changes once more.
            known_[it->first] = it->second;
            Take(world, it->first);
            it = settling_.erase(it);
        } else if (f == files.end()) {
            it = settling_.erase(it);
        } else {
            it->second = f->second;  // still being written
            ++it;
        }
    }
    // Has to follow the settling pass: run before it, a new change would meet its own stamp there
    // and be taken in the same poll.
    for (const auto& [path, stamp] : files) {
        auto k = known_.find(path);
        if (k != known_.end() && k->second == stamp) continue;
        if (Expected().erase(path)) {
            known_[path] = stamp;
            continue;
        }
        if (!settling_.count(path)) settling_[path] = stamp;
    }
    // Done once after the loop, so two prefabs that settle in the same poll lead to one scene
    // load.
    if (reloadScene_) {
        reloadScene_ = false;
        std::string error;
        if (SceneObject* cam = world.FindWithTag("MainCamera"))
            cameraPose_ = std::make_pair(cam->GetTransform().Position(), cam->GetTransform().Rotation());
        if (world.LoadScene(world.ActiveSceneName(), &error)) {
            ++reloads_;
            LastProblem().clear();
            Logf("Reloading the scene \"%s\"", world.ActiveSceneName().c_str());
        } else {
            // Without this, a later scene load could be given the pose meant for the refused one.
            cameraPose_.reset();
            Refuse(error);
        }
    }
}

void ContentWatcher::Take(World& world, const std::string& path) {
    const std::filesystem::path p(path);
    const std::string name = p.stem().string(), folder = Folder(p);
    std::string error;
    if (p.filename() == "project.json" && folder != "scenes") {
        auto settings = ProjectSettings::Load(path, error);
        if (!settings) return Refuse(error);
        world.settings = std::move(*settings);
        Log("project.json changed: settings read again");
        reloadScene_ = true;
    } else if (folder == "assets") {
        if (!reloadAsset_ || !reloadAsset_(name, &error)) return Refuse(error);
        ++reloads_;
        LastProblem().clear();
        Logf("Reloaded the data asset \"%s\"", name.c_str());
    } else if (folder == "prefabs") {
        if (!PrefabLibrary::Reload(dir_, world.settings, name, &error)) return Refuse(error);
        reloadScene_ = true;
    } else if (folder == "scenes") {
        if (name == world.ActiveSceneName()) {
            reloadScene_ = true;  // LoadScene reads and checks it
            return;
        }
        SceneBuilder check(path, SceneBuilder::Kind::Scene, world.settings, dir_);
        if (!check.Parse() || !check.BuildAll()) return Refuse(check.Error());
        Logf("Scene file %s changed: it loads (not the running scene, nothing reloaded)", path.c_str());
    }
}

void ContentWatcher::Refuse(const std::string& message) {
    LastProblem() = message;
    Log("Change refused, the running scene stays: " + message);
}

// Only PollNow stores a pose; with none, the camera stays where the scene put it.
void ContentWatcher::OnSceneLoaded(World& world) {
    if (!cameraPose_) return;
    if (SceneObject* cam = world.FindWithTag("MainCamera")) {
        cam->GetTransform().SetPosition(cameraPose_->first);
        cam->GetTransform().SetRotation(cameraPose_->second);
    }
    cameraPose_.reset();
}

}  // namespace kora
