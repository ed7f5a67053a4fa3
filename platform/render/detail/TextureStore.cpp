/*
 * Keeps the renderer's textures behind ids and turns them into GL names. Game code goes through
 * the Textures functions to one shared store, where each id has a record with its size, its filter
 * choice and either a GL name or pixels still waiting for a context. AttachGl uploads the waiting
 * pixels, DetachGl forgets the names, and SetHeadless drops the pixels. Drawing code asks GlName,
 * Named, White or SpriteAtlas for a name to bind; the last three build their textures on first
 * use, so they need AttachGl to have run.
 */
#include "platform/render/detail/TextureStore.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/detail/GlApi.h"
#include "platform/render/detail/ImageFiles.h"
#include "platform/render/detail/ProceduralTextures.h"

namespace kora {

namespace Textures {
TextureId Create(int width, int height, const uint8_t* rgba, bool smooth) {
    return detail::TextureStore::Get().Create(width, height, rgba, smooth);
}
void Update(TextureId id, int width, int height, const uint8_t* rgba) {
    detail::TextureStore::Get().Update(id, width, height, rgba);
}
TextureId CreateCoverage(int width, int height) { return detail::TextureStore::Get().CreateCoverage(width, height); }
void UpdateCoverage(TextureId id, int x, int y, int width, int height, const uint8_t* coverage) {
    detail::TextureStore::Get().UpdateCoverage(id, x, y, width, height, coverage);
}
void Destroy(TextureId id) { detail::TextureStore::Get().Destroy(id); }
}  // namespace Textures

// Callers share this one list, which is built on the first call and lives until the program exits;
// the reference stays valid between frames.
DrawList2D& FrameOverlay() {
    static DrawList2D list;
    return list;
}

namespace detail {

TextureStore& TextureStore::Get() {
    static TextureStore store;
    return store;
}

// Makes a texture from tightly packed RGBA rows and leaves it bound to GL_TEXTURE_2D, so a caller
// that relied on an earlier binding must bind again. It needs a current context, and the caller
// owns the returned name.
unsigned TextureStore::Upload(int w, int h, const uint8_t* rgba, bool smooth, bool mipmaps, bool repeat) {
    GLuint t = 0;
    gl::GenTextures(1, &t);
    gl::BindTexture(GL_TEXTURE_2D, t);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLint mag = smooth ? GL_LINEAR : GL_NEAREST;
    // Without mipmaps the minifying filter must be a plain one: GL's default expects mip levels,
    // and a texture lacking them counts as incomplete and does not sample its pixels.
    GLint min = mipmaps ? (smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Has to follow TexImage2D, because the smaller levels are computed from level 0.
    if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
    return t;
}

namespace {
#ifdef __EMSCRIPTEN__
// WebGL 2 has no texture swizzle, so there a coverage texture is held as white RGBA.
std::vector<uint8_t> WhiteWithAlpha(const uint8_t* coverage, size_t texels) {
    std::vector<uint8_t> rgba(texels * 4, 255);
    // Only the fourth byte of each texel changes; the other three keep the 255 from the fill.
    // Coverage 128 at texel 2 lands in byte 11 and gives (255, 255, 255, 128).
    for (size_t i = 0; i < texels; ++i) rgba[i * 4 + 3] = coverage[i];
    return rgba;
}
#endif
}  // namespace

// The one-byte-per-texel counterpart of Upload. It takes w * h bytes without row padding, which
// must not be null, and always filters linearly and clamps at the edges.
unsigned TextureStore::UploadCoverage(int w, int h, const uint8_t* coverage) {
    GLuint t = 0;
    gl::GenTextures(1, &t);
    gl::BindTexture(GL_TEXTURE_2D, t);
    // GL assumes rows padded to 4 bytes by default. A coverage row 5 texels wide would then be
    // read as 8 bytes, and each later row would come out shifted.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    std::vector<uint8_t> rgba = WhiteWithAlpha(coverage, static_cast<size_t>(w) * static_cast<size_t>(h));
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
#else
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    // Sampled as (1, 1, 1, coverage): the interface's shader treats it like any white RGBA image.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Starts fully transparent and is filled piece by piece through UpdateCoverage. A negative size is
// clamped to 0; an empty texture still gets an id and a record, but no pixels and no GL name.
TextureId TextureStore::CreateCoverage(int width, int height) {
    width = std::max(width, 0), height = std::max(height, 0);
    unsigned id = nextId_++;
    // The operator inserts a default record for the new id, and the reference lets the following
    // lines fill it in place.
    Record& r = records_[id];
    r.width = width, r.height = height, r.coverage = true;
    if (width > 0 && height > 0 && !headless_) {
        std::vector<uint8_t> clear(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        if (gl_)
            r.gl = UploadCoverage(width, height, clear.data());
        else
            r.pending = std::move(clear);
    }
    return TextureId{id};
}

// Writes one rectangle, either straight into the GL texture or into the pixels waiting for a
// context. An unknown id, null data or an RGBA texture is ignored.
void TextureStore::UpdateCoverage(TextureId id, int x, int y, int width, int height, const uint8_t* coverage) {
    auto it = records_.find(id.value);
    if (it == records_.end() || !coverage || !it->second.coverage) return;
    Record& r = it->second;
    // A rectangle must fit entirely; it is dropped, not clipped. Subtracting on the right avoids
    // overflow in x + width: in a texture 256 wide, a piece 10 wide may start at 246 at most, and
    // a piece wider than the texture gives a negative limit that any x exceeds.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > r.width - width || y > r.height - height) return;
    if (gl_ && r.gl) {
        gl::BindTexture(GL_TEXTURE_2D, r.gl);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
        std::vector<uint8_t> rgba = WhiteWithAlpha(coverage, static_cast<size_t>(width) * static_cast<size_t>(height));
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
#else
        gl::TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, coverage);
#endif
    } else if (!r.pending.empty()) {
        // The source rows are `width` apart but the destination rows are r.width apart, so they
        // are copied one at a time. In a texture 8 wide, a piece at x = 2, y = 3 begins at byte 3
        // * 8 + 2 = 26.
        for (int row = 0; row < height; ++row)
            std::copy_n(coverage + static_cast<size_t>(row) * width, width,
                        r.pending.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + row) * r.width + x));
    }
}

// Takes RGBA pixels, or null for a transparent black texture. The pixels are uploaded or copied
// before it returns, so the caller may free its buffer at once; headless, only the size and filter
// are kept.
TextureId TextureStore::Create(int width, int height, const uint8_t* rgba, bool smooth) {
    width = std::max(width, 0), height = std::max(height, 0);
    unsigned id = nextId_++;
    Record& r = records_[id];
    r.width = width, r.height = height, r.smooth = smooth;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (gl_ && width > 0 && height > 0) {
        std::vector<uint8_t> zero;
        // A null pointer given to TexImage2D would leave the contents undefined, so zeros are
        // passed instead.
        if (!rgba) zero.assign(bytes, 0);
        r.gl = Upload(width, height, rgba ? rgba : zero.data(), smooth, false, false);
    } else if (!headless_ && width > 0 && height > 0) {
        if (rgba)
            r.pending.assign(rgba, rgba + bytes);
        else
            r.pending.assign(bytes, 0);
    }
    return TextureId{id};
}

// Replaces the whole image under the same id and may change its size. Coverage textures are
// refused because their storage has another layout; they go through UpdateCoverage.
void TextureStore::Update(TextureId id, int width, int height, const uint8_t* rgba) {
    auto it = records_.find(id.value);
    if (it == records_.end() || !rgba || width <= 0 || height <= 0 || it->second.coverage) return;
    Record& r = it->second;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (gl_) {
        // The same size reuses the existing storage. Otherwise the texture is made anew with the
        // filter chosen at Create, so the GL name may change and should be fetched through GlName
        // again.
        if (r.gl && r.width == width && r.height == height) {
            gl::BindTexture(GL_TEXTURE_2D, r.gl);
            gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        } else {
            if (r.gl) gl::DeleteTextures(1, &r.gl);
            r.gl = Upload(width, height, rgba, r.smooth, false, false);
        }
    } else if (!headless_) {
        r.pending.assign(rgba, rgba + bytes);
    }
    // Done in every mode, so SizeOf reports the new size headless too.
    r.width = width, r.height = height;
}

void TextureStore::Destroy(TextureId id) {
    auto it = records_.find(id.value);
    if (it == records_.end()) return;
    if (gl_ && it->second.gl) gl::DeleteTextures(1, &it->second.gl);
    records_.erase(it);
}

void TextureStore::SizeOf(TextureId id, int& width, int& height) const {
    auto it = records_.find(id.value);
    width = it == records_.end() ? 0 : it->second.width;
    height = it == records_.end() ? 0 : it->second.height;
}

void TextureStore::AttachGl() {
    gl_ = true;
    headless_ = false;
    // Records of zero size have nothing waiting and are passed over. The record's kind picks the
    // upload, since `pending` holds one byte per texel for coverage and four otherwise.
    for (auto& [id, r] : records_)
        if (!r.gl && !r.pending.empty()) {
            r.gl = r.coverage ? UploadCoverage(r.width, r.height, r.pending.data())
                              : Upload(r.width, r.height, r.pending.data(), r.smooth, false, false);
            r.pending.clear();
            // clear() alone keeps the capacity, so this asks for the memory back now that GL holds
            // the pixels.
            r.pending.shrink_to_fit();
        }
}

void TextureStore::DetachGl() {
    gl_ = false;
    for (auto& [id, r] : records_) r.gl = 0;
    // These hold names from the old context. Emptied, they are filled again on first use in the
    // next one.
    named_.clear();
    white_ = atlas_ = 0;
}

void TextureStore::SetHeadless(bool headless) {
    headless_ = headless;
    if (headless)
        for (auto& [id, r] : records_) {
            r.pending.clear();
            r.pending.shrink_to_fit();
        }
}

// One white texel leaves a tint unchanged when multiplied, so it stands in wherever a texture is
// missing. The result is 0 while no context is attached.
unsigned TextureStore::White() {
    if (!white_ && gl_) {
        const uint8_t px[4] = {255, 255, 255, 255};
        white_ = Upload(1, 1, px, false, false, true);
    }
    return white_;
}

unsigned TextureStore::SpriteAtlas() {
    if (!atlas_ && gl_) {
        TextureImage img = MakeSpriteAtlas();
        atlas_ = Upload(img.width, img.height, img.rgba.data(), true, true, false);
    }
    return atlas_;
}

unsigned TextureStore::GlName(TextureId id) {
    if (id.value == 0) return White();
    auto it = records_.find(id.value);
    if (it == records_.end() || !it->second.gl) return White();
    return it->second.gl;
}

// Procedural names come first, so a PNG with the same name is not looked for. The cache key is the
// name alone: contentDir matters only the first time a name is requested in a context.
unsigned TextureStore::Named(const std::string& name, const std::string& contentDir) {
    if (name.empty() || !gl_) return White();
    auto it = named_.find(name);
    if (it != named_.end()) return it->second ? it->second : White();
    TextureImage img;
    unsigned t = 0;
    if (MakeProceduralTexture(name, img)) {
        t = Upload(img.width, img.height, img.rgba.data(), true, true, true);
    } else {
        std::string path = (std::filesystem::path(contentDir) / "assets" / (name + ".png")).string();
        std::string error;
        if (LoadPng(path, img, error)) {
            t = Upload(img.width, img.height, img.rgba.data(), true, true, true);
        } else {
            Logf("Renderer: texture \"%s\" is neither built in (Checker, Asphalt, Grass, RoadLines, Kerb, Dirt, "
                 "Bricks) nor a readable image: %s; drawing it plain",
                 name.c_str(), error.c_str());
        }
    }
    // A failure is cached too, as 0, so the disk is not searched and the message not logged on
    // every draw.
    named_[name] = t;
    return t ? t : White();
}

}  // namespace detail
}  // namespace kora
