#pragma once
// Hot reload: notices when a file under content/ changes while the game runs and brings it in.
//   - a data asset (assets/*.json) is read again in place;
//   - a prefab, the running scene's file or project.json reloads the running scene at the end of the
//     frame, with the camera put back where it was; the stored settings are not touched;
//   - another scene's file is only checked, so its errors show at once.
// A file the loader refuses changes nothing: the running scene stays, and the loader's message
// (file, line:column or JSON path) is kept in Problem() for the overlay and logged once.
//
// Files are polled (their size and time stamp, four times a second of real time, a few dozen stat
// calls): it works wherever the game does, also while the game is paused. A file is taken once it
// has stood still for one poll, so an editor's write in several pieces is read whole.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace kora {

class ContentWatcher final : public WorldSystem {
public:
    // Reads assets/<name>.json into the cached asset: the data-asset layer's reload, handed in so
    // the engine core does not depend on it.
    using AssetReloader = std::function<bool(const std::string& name, std::string* error)>;

    ContentWatcher(std::string contentDir, AssetReloader reloadAsset);

    void OnFrameEnd(World& world) override;
    void OnSceneLoaded(World& world) override;

    // Looks at the files now instead of at the next poll (tests, headless runs with a fixed step).
    void PollNow(World& world);

    // A write the game makes itself (the inspector saving a file): it is taken as seen.
    static void ExpectChange(const std::string& path);
    // The last refused change, or empty once a later change went in.
    static const std::string& Problem();
    int Reloads() const { return reloads_; }

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::string, Stamp> Scan() const;
    void Take(World& world, const std::string& path);
    void Refuse(const std::string& message);

    std::string dir_;
    AssetReloader reloadAsset_;
    std::map<std::string, Stamp> known_;
    std::map<std::string, Stamp> settling_;  // changed at the last poll, taken if still the same
    std::chrono::steady_clock::time_point nextPoll_{};
    bool reloadScene_ = false;
    std::optional<std::pair<Vector3, Quaternion>> cameraPose_;
    int reloads_ = 0;
};

}  // namespace kora
