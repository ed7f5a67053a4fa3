#include "platform/ui/FontLibrary.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Log.h"

namespace kora {

FontLibrary& FontLibrary::Get() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() : dirs_(DefaultSearchDirs()) {}

std::vector<std::string> FontLibrary::DefaultSearchDirs() { return {"/usr/share/fonts/truetype/dejavu"}; }

void FontLibrary::SetSearchDirs(std::vector<std::string> dirs) {
    atlases_.clear();
    regular_.reset();
    bold_.reset();
    loaded_ = false;
    ++generation_;
    dirs_ = std::move(dirs);
}

void FontLibrary::UseContentDir(const std::string& contentDir) {
    std::string dir = contentDir + "/fonts";
    if (std::find(dirs_.begin(), dirs_.end(), dir) != dirs_.end()) return;
    std::vector<std::string> dirs{dir};
    dirs.insert(dirs.end(), dirs_.begin(), dirs_.end());
    // A face already loaded from a later folder is replaced only if the new folder has the file.
    if (loaded_ && !std::filesystem::exists(dir + "/DejaVuSans.ttf")) {
        dirs_ = std::move(dirs);
        return;
    }
    SetSearchDirs(std::move(dirs));
}

std::string FontLibrary::FindFile(const std::string& fileName) const {
    for (const auto& dir : dirs_) {
        std::string path = dir + "/" + fileName;
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

void FontLibrary::Load() {
    loaded_ = true;
    auto find = [&](const char* file) -> std::unique_ptr<Font> {
        for (const auto& dir : dirs_) {
            std::string path = dir + "/" + file;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            std::string error;
            if (auto f = Font::FromFile(path, &error)) return f;
            Logf("Font %s", error.c_str());
        }
        return nullptr;
    };
    regular_ = find("DejaVuSans.ttf");
    bold_ = find("DejaVuSans-Bold.ttf");
    if (!regular_ && !bold_) {
        std::string where;
        for (const auto& d : dirs_) where += (where.empty() ? "" : ", ") + d;
        Logf("No DejaVuSans.ttf or DejaVuSans-Bold.ttf in %s; text uses the built-in font",
             where.empty() ? "(no folders)" : where.c_str());
        regular_ = Font::BuiltIn();
    }
    // One face missing: the other stands in for it.
    if (!regular_) {
        Logf("DejaVuSans.ttf not found; regular text uses %s", bold_->Source().c_str());
    }
    if (!bold_ && regular_ && !regular_->IsBuiltIn()) {
        Logf("DejaVuSans-Bold.ttf not found; bold text uses %s", regular_->Source().c_str());
    }
}

const Font& FontLibrary::Face(bool bold) {
    if (!loaded_) Load();
    if (bold) return bold_ ? *bold_ : *regular_;
    return regular_ ? *regular_ : *bold_;
}

void FontLibrary::Upload() {
    for (auto& [key, e] : atlases_) e.atlas->Upload();
}

int FontLibrary::AtlasSizeFor(float pixelSize) {
    if (!(pixelSize >= 1)) return 1;
    int px = static_cast<int>(std::lround(std::min(pixelSize, 512.0f)));
    if (px <= 24) return px;  // small text stays pixel exact
    // Larger text draws from the next size up a ladder (about 12 % apart), scaled down a little:
    // text that animates its size (the score pop-up) then reuses a handful of atlases instead of
    // baking, evicting and baking again a new one every frame.
    static constexpr int kLadder[] = {26, 29, 32, 36, 40, 45, 50, 56, 63, 70, 78, 88, 98, 110,
                                      124, 138, 156, 174, 196, 220, 246, 276, 310, 348, 390, 438, 492, 512};
    for (int size : kLadder)
        if (px <= size) return size;
    return 512;
}

GlyphAtlas& FontLibrary::Atlas(bool bold, float pixelSize, int outlinePixels) {
    const Font& face = Face(bold);
    bool boldKey = &face != &Face(false);
    int size = AtlasSizeFor(pixelSize);
    auto key = std::make_tuple(boldKey, size, std::clamp(outlinePixels, 0, 16));
    Entry& e = atlases_[key];
    if (!e.atlas) {
        e.atlas = std::make_unique<GlyphAtlas>(face, size, std::get<2>(key));
        e.lastFrame = frame_;  // in use now, so never the one dropped below
        if (atlases_.size() > kMaxAtlases) {
            auto oldest = atlases_.end();
            for (auto it = atlases_.begin(); it != atlases_.end(); ++it)
                if (it->second.lastFrame + 2 <= frame_ &&
                    (oldest == atlases_.end() || it->second.lastFrame < oldest->second.lastFrame))
                    oldest = it;
            if (oldest != atlases_.end()) atlases_.erase(oldest);
        }
    }
    Entry& entry = atlases_[key];
    entry.lastFrame = frame_;
    return *entry.atlas;
}

}  // namespace kora
