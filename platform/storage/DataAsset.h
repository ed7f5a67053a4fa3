#pragma once
// Named data assets: read-only JSON files in content/assets/<Name>.json, loaded by name on first use
// and kept for the process. A file holds {"type": "<ClassName>", field: value, ...}; the fields are
// the class's declared fields (platform/core/Field.h), templates are named "prefab:Name".
//
//   class Kora_Properties : public DataAsset<Kora_Properties> {
//   public:
//       static constexpr const char* kAssetName = "Kora_Properties";
//       float timeScale = 1.2f;
//       static void Fields(FieldVisitor& f, Kora_Properties& p) { f("timeScale", p.timeScale); }
//   };
//   Kora_Properties* props = Kora_Properties::Instance();  // nullptr, with one log line, when missing

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Field.h"

namespace kora {

namespace DataAssets {
// Reads content/assets/<name>.json into the visited fields when its "type" is `typeName`. Returns
// false, logging one line that names the file and the bad value, when the file is missing, of
// another type or malformed.
bool Load(std::string_view name, std::string_view typeName, const std::function<void(FieldVisitor&)>& visit,
          std::string* error = nullptr);

// Every asset class registers a check (KORA_REGISTER_DATA_ASSET) so the content check loads each one
// fresh, without touching the cache.
using Check = bool (*)();
bool RegisterCheck(const char* name, Check check);
std::vector<std::pair<std::string, Check>> Checks();

// Reading an asset again after its file changed (the content watcher): the cached copy takes the
// new values in place, so every pointer to it stays good; a file with an error changes nothing.
using Reload = bool (*)(std::string* error);
bool RegisterReload(const char* name, Reload reload);
// False with the reason when `name` is no registered asset or its file is refused.
bool ReloadByName(std::string_view name, std::string* error);
}  // namespace DataAssets

template <class T>
class DataAsset {
public:
    // The cached asset; nullptr until loaded.
    static inline T* instance = nullptr;

    // Loads the asset named T::kAssetName on first use and caches it if it is of this type;
    // otherwise caches nothing (the next call tries again) and returns nullptr.
    static T* Instance() {
        if (instance) return instance;
        auto asset = std::make_unique<T>();
        if (!DataAssets::Load(T::kAssetName, T::kAssetName, [&](FieldVisitor& v) { T::Fields(v, *asset); }))
            return nullptr;
        owned_ = std::move(asset);  // kept for the life of the process
        instance = owned_.get();
        ++loads;
        return instance;
    }
    static inline int loads = 0;  // how many times the file was read (tests)
    // Forgets the cached asset, so the next Instance() reads the file again (tests only).
    static void ForgetForTests() {
        owned_.reset();
        instance = nullptr;
        loads = 0;
    }

    // Reads the file into the cached copy, if there is one, only when the whole file is good.
    static bool ReloadInPlace(std::string* error) {
        if (!instance) return true;  // never used yet: the next Instance() reads the new file
        T fresh;
        if (!DataAssets::Load(T::kAssetName, T::kAssetName, [&](FieldVisitor& v) { T::Fields(v, fresh); }, error))
            return false;
        *instance = std::move(fresh);
        return true;
    }

    // Loads a fresh copy without caching it: the content check.
    static bool CheckFile() {
        T fresh;
        return DataAssets::Load(T::kAssetName, T::kAssetName, [&](FieldVisitor& v) { T::Fields(v, fresh); });
    }

private:
    static inline std::unique_ptr<T> owned_;
};

}  // namespace kora

#define KORA_REGISTER_DATA_ASSET(Type)                                                                    \
    static const bool kora_asset_##Type = ::kora::DataAssets::RegisterCheck(Type::kAssetName, &Type::CheckFile) && \
                                          ::kora::DataAssets::RegisterReload(Type::kAssetName, &Type::ReloadInPlace)
