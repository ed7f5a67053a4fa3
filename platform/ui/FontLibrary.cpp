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
    int step = px <= 32 ? 1 : px <= 64 ? 2 : px <= 128 ? 4 : 8;
    return (px + step / 2) / step * step;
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
