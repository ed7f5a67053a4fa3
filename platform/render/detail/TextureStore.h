#pragma once
// Every texture the renderer owns: the UI's (Textures::Create in DrawList2D.h) and the ones meshes
// name (procedural, or content/assets/NAME.png). Works before and without a GL context: pixels wait
// until a context attaches, or are dropped when the process runs headless.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/DrawList2D.h"

namespace kora::detail {

class TextureStore {
public:
    static TextureStore& Get();

    TextureId Create(int width, int height, const uint8_t* rgba, bool smooth);
    void Update(TextureId id, int width, int height, const uint8_t* rgba);
    TextureId CreateCoverage(int width, int height);
    void UpdateCoverage(TextureId id, int x, int y, int width, int height, const uint8_t* coverage);
    void Destroy(TextureId id);
    bool Exists(TextureId id) const { return id.value == 0 || records_.count(id.value) != 0; }
    // Size remembered for a texture (0 x 0 when unknown); headless too.
    void SizeOf(TextureId id, int& width, int& height) const;

    // --- with a GL context ---
    void AttachGl();   // uploads what waited
    void DetachGl();   // the context is going away: GL names are forgotten, not deleted
    void SetHeadless(bool headless);  // no context will come: keep sizes only
    unsigned GlName(TextureId id);    // the white texture for 0 or an unknown id
    // A mesh texture by name; logs once and returns white for a name that is neither procedural nor
    // a readable PNG under contentDir/assets.
    unsigned Named(const std::string& name, const std::string& contentDir);
    unsigned White();
    unsigned SpriteAtlas();

private:
    struct Record {
        int width = 0, height = 0;
        bool smooth = true;
        bool coverage = false;         // one byte per texel instead of four
        unsigned gl = 0;
        std::vector<uint8_t> pending;  // waiting for a context
    };
    unsigned Upload(int width, int height, const uint8_t* rgba, bool smooth, bool mipmaps, bool repeat);
    unsigned UploadCoverage(int width, int height, const uint8_t* coverage);
    std::unordered_map<unsigned, Record> records_;
    std::unordered_map<std::string, unsigned> named_;
    unsigned nextId_ = 1;
    unsigned white_ = 0, atlas_ = 0;
    bool gl_ = false;
    bool headless_ = false;
};

}  // namespace kora::detail
