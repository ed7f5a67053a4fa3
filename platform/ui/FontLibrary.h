#pragma once
// The game's two faces, DejaVu Sans and DejaVu Sans Bold, and their glyph atlases. Faces are looked
// for in the content folder's fonts/ first (what ships on phones), then in the system's DejaVu
// folder; if neither has a file the built-in stroke font stands in and one line is logged.
// Atlas sizes are rounded (exact up to 32 px, then to steps of 2, 4 and 8 px) so animated or
// best-fit sizes reuse a few atlases; the least recently used ones are dropped past a limit.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/GlyphAtlas.h"

namespace kora {

class FontLibrary {
public:
    static FontLibrary& Get();

    // Where faces are searched, in order; forgets loaded faces and atlases.
    void SetSearchDirs(std::vector<std::string> dirs);
    // Puts `<contentDir>/fonts` ahead of the system folder (done by UiSystem::Install), unless the
    // faces are already loaded from there.
    void UseContentDir(const std::string& contentDir);
    static std::vector<std::string> DefaultSearchDirs();

    const Font& Face(bool bold);
    // The first search folder's copy of `fileName` ("DejaVuSans-Bold.ttf"); "" when none has it.
    std::string FindFile(const std::string& fileName) const;
    // The atlas to draw `pixelSize` text from; draw its glyphs scaled by pixelSize / atlas size.
    GlyphAtlas& Atlas(bool bold, float pixelSize, int outlinePixels);
    static int AtlasSizeFor(float pixelSize);
    // Changes whenever the faces may have changed, so cached layouts know to redo their metrics.
    unsigned Generation() const { return generation_; }
    size_t AtlasCount() const { return atlases_.size(); }
    // Called once per drawn frame. An atlas is only dropped after two frames unused, so no draw
    // list still waiting for the renderer refers to its textures.
    void BeginFrame() { ++frame_; }
    // Uploads glyphs added while drawing; call after a frame's text is drawn.
    void Upload();

    static constexpr size_t kMaxAtlases = 48;

private:
    FontLibrary();
    void Load();

    std::vector<std::string> dirs_;
    std::unique_ptr<Font> regular_, bold_;
    bool loaded_ = false;
    unsigned generation_ = 0;
    struct Entry {
        std::unique_ptr<GlyphAtlas> atlas;
        unsigned long long lastFrame = 0;
    };
    std::map<std::tuple<bool, int, int>, Entry> atlases_;
    unsigned long long frame_ = 2;
};

}  // namespace kora
