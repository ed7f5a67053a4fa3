/*
 * Owns the off-screen framebuffers a frame is drawn through and the depth textures used for
 * shadows, creating each on demand and keeping it while the requested settings stay the same. A
 * frame starts with BeginScene, which picks the view size and sample count and decides between the
 * window and a target; EndScene then reads those same choices to hand back a texture or blit the
 * result. Making a target or a new shadow map leaves framebuffer 0 bound, so BindScene has to run
 * before scene drawing continues.
 */
#include "platform/render/detail/GlTargets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/detail/GlApi.h"
#include "platform/render/detail/GlProgram.h"

namespace kora::detail {

// The GL names are deleted here, so the context that made them must still be current if Release
// has not run before.
GlTargets::~GlTargets() { Release(); }

namespace {
// A renderbuffer of `format` (multisampled when `samples` > 0) attached to the bound framebuffer.
unsigned AttachRenderbuffer(GLenum attachment, GLenum format, int w, int h, int samples) {
    unsigned id = 0;
    gl::GenRenderbuffers(1, &id);
    gl::BindRenderbuffer(GL_RENDERBUFFER, id);
    if (samples > 0)
        gl::RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
        gl::RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, id);
    // The caller owns the returned name; for a target it goes into its Fbo, and Free deletes it.
    return id;
}
}  // namespace

// Accepts a target that is empty or only half built, since each name is tested before it is
// deleted.
void GlTargets::Free(Fbo& f) {
    if (!gl::Loaded()) return;
    if (f.fbo) gl::DeleteFramebuffers(1, &f.fbo);
    // Textures and renderbuffers have separate name spaces in GL, so the flag decides which delete
    // call fits the number in color.
    if (f.color && f.colorTexture)
        gl::DeleteTextures(1, &f.color);
    else if (f.color)
        gl::DeleteRenderbuffers(1, &f.color);
    if (f.depth) gl::DeleteRenderbuffers(1, &f.depth);
    // Back to the defaults, with fbo 0 and samples -1, so the next Make cannot mistake it for a
    // usable target.
    f = {};
}

bool GlTargets::Make(Fbo& f, int w, int h, int samples, bool withDepth, bool colorTexture) {
    // Depth is not part of the match: scene_ is always made with depth and resolve_ always
    // without, so neither can be reused with the wrong setting. A new caller that varies it for
    // one Fbo would have to compare it too.
    if (f.fbo && f.w == w && f.h == h && f.samples == samples && f.colorTexture == colorTexture) return true;
    Free(f);
    gl::GenFramebuffers(1, &f.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, f.fbo);
    // A colour texture ignores the sample count, so it may be asked for only with samples 0;
    // otherwise its depth buffer would be multisampled and the colour not.
    if (colorTexture) {
        gl::GenTextures(1, &f.color);
        // Set before the completeness check, so that Free deletes the colour correctly if that
        // check fails.
        f.colorTexture = true;
        gl::BindTexture(GL_TEXTURE_2D, f.color);
        // On desktop GL the texels are laid out as the window's (blue first): a software
        // rasteriser then copies them without swizzling each one. GL ES has no such layout.
        if (GlProgram::IsEs())
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        else
            gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // GL's default minifying filter expects mipmaps, and with level 0 alone the texture could
        // not be sampled.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        f.filter = GL_NEAREST;
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl::BindTexture(GL_TEXTURE_2D, 0);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.color, 0);
    } else {
        f.color = AttachRenderbuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, w, h, samples);
    }
    if (withDepth) {
        f.depth = AttachRenderbuffer(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, w, h, samples);
    }
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Logf("Renderer: cannot make a %dx%d target with %d samples; drawing straight to the window", w, h, samples);
        Free(f);
        return false;
    }
    // Recorded only on success; these are the values the reuse test at the top compares.
    f.w = w, f.h = h, f.samples = samples;
    return true;
}

void GlTargets::BeginScene(int windowW, int windowH, float scale, int samples) {
    windowW_ = std::max(1, windowW), windowH_ = std::max(1, windowH);
    // -1 means the driver's limit has not been asked for yet; it is queried once, with the context
    // current.
    if (maxSamples_ < 0) {
        GLint m = 0;
        gl::GetIntegerv(GL_MAX_SAMPLES, &m);
        maxSamples_ = m;
    }
    samples_ = std::clamp(samples, 0, maxSamples_);
    // One sample per pixel is no antialiasing, so it takes the cheaper path without a resolve.
    if (samples_ == 1) samples_ = 0;
    scale = std::clamp(scale, 0.25f, 1.0f);
    sceneW_ = std::max(1, static_cast<int>(std::lround(windowW_ * scale)));
    sceneH_ = std::max(1, static_cast<int>(std::lround(windowH_ * scale)));
    // A window without a depth buffer gets even a view of its size from a target of its own.
    direct_ = windowDepth_ && samples_ == 0 && sceneW_ == windowW_ && sceneH_ == windowH_;
    if (!direct_) {
        // A driver that cannot draw into the texture still has the blit.
        bool ok = Make(scene_, sceneW_, sceneH_, samples_, true, samples_ == 0) ||
                  (samples_ == 0 && Make(scene_, sceneW_, sceneH_, samples_, true, false));
        // Only a multisampled scene needs the second target, and it has no depth because just the
        // colour is resolved.
        if (ok && samples_ > 0) ok = Make(resolve_, sceneW_, sceneH_, 0, false);
        if (!ok) {  // logged by Make
            // The view size must follow the window again, since BindScene takes the viewport from
            // it and callers read it.
            direct_ = true;
            sceneW_ = windowW_, sceneH_ = windowH_;
        }
    }
    if (direct_) {
        // Drawing into the window needs no targets, so their memory is given back; a later change
        // of scale or samples makes them anew.
        Free(scene_);
        Free(resolve_);
    }
    BindScene();
}

void GlTargets::BindScene() const {
    gl::BindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : scene_.fbo);
    gl::Viewport(0, 0, sceneW_, sceneH_);
}

// Relies on the sizes and sample count from this frame's BeginScene. On return the window is bound
// with a full viewport, whichever path was taken.
unsigned GlTargets::EndScene() {
    unsigned drawFrom = 0;
    if (!direct_ && scene_.colorTexture) {
        drawFrom = scene_.color;
        // Each texel onto whole pixels (doubled, or one to one) needs no filter; any other size
        // is stretched smoothly.
        const bool whole = (sceneW_ == windowW_ || sceneW_ * 2 == windowW_) &&
                           (sceneH_ == windowH_ || sceneH_ * 2 == windowH_);
        // An odd window shows the difference: 1281 wide at scale 0.5 rounds to 641, and 641 * 2 is
        // 1282, so the view is filtered linearly. At 1280 it is 640 and stays nearest.
        const int filter = whole ? GL_NEAREST : GL_LINEAR;
        // The filter is texture state that lasts between frames, so it is set only when the choice
        // changes.
        if (filter != scene_.filter) {
            gl::BindTexture(GL_TEXTURE_2D, scene_.color);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            gl::BindTexture(GL_TEXTURE_2D, 0);
            scene_.filter = filter;
        }
    } else if (!direct_) {
        bool scaled = sceneW_ != windowW_ || sceneH_ != windowH_;
        unsigned source = scene_.fbo;
        if (samples_ > 0) {
            // A multisampled image resolves at its own size into a plain target first: blits from
            // multisampled buffers need identical formats, and the window's may lack alpha.
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
            gl::BlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            source = resolve_.fbo;
        }
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, source);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::BlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT,
                            scaled ? GL_LINEAR : GL_NEAREST);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, windowW_, windowH_);
    return drawFrom;
}

// A change of size replaces both the texture and its framebuffer. Callers must take 0 as no
// shadows and use DummyShadowMap for the sampler.
unsigned GlTargets::ShadowMap(int size) {
    if (shadowTex_ && shadowSize_ == size) return shadowTex_;
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    shadowTex_ = shadowFbo_ = 0;
    gl::GenTextures(1, &shadowTex_);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
    // Sixteen bits: the sun's box is about 160 m deep, so a step is 2.5 mm, well under the
    // receivers' bias; clearing, writing and filtering move half the bytes of a 24-bit map.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of comparing a reference depth with the stored one, and with the
    // linear filter above, neighbouring results can be blended.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::GenFramebuffers(1, &shadowFbo_);
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so drawing and reading colour are switched off; some GL
    // versions treat the framebuffer as incomplete otherwise.
    GLenum none = GL_NONE;
    gl::DrawBuffers(1, &none);
    gl::ReadBuffer(GL_NONE);
    bool ok = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Logf("Renderer: cannot make a %d px shadow map; shadows off", size);
        gl::DeleteTextures(1, &shadowTex_);
        gl::DeleteFramebuffers(1, &shadowFbo_);
        shadowTex_ = shadowFbo_ = 0;
        shadowSize_ = -1;
        return 0;
    }
    shadowSize_ = size;
    return shadowTex_;
}

// Call it only after ShadowMap has returned a texture for the same size: with no map shadowFbo_ is
// 0, which is the window.
void GlTargets::BindShadowTarget(int size) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, size, size);
}

unsigned GlTargets::DummyShadowMap() {
    if (dummyShadow_) return dummyShadow_;
    gl::GenTextures(1, &dummyShadow_);
    gl::BindTexture(GL_TEXTURE_2D, dummyShadow_);
    // All bits set is depth 1.0, the farthest value, so the less-or-equal test passes for every
    // reference from 0 to 1 and nothing is in shadow.
    const unsigned one = 0xFFFFFFFFu;
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    return dummyShadow_;
}

// Can be called again, as the destructor does: the names are zeroed after deletion, so a second
// call finds nothing to delete.
void GlTargets::Release() {
    Free(scene_);
    Free(resolve_);
    if (!gl::Loaded()) return;
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    if (dummyShadow_) gl::DeleteTextures(1, &dummyShadow_);
    shadowTex_ = shadowFbo_ = dummyShadow_ = 0;
    shadowSize_ = 0;
}

}  // namespace kora::detail
