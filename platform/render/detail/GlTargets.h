#pragma once
// Where a frame is drawn: straight into the window (at its size, without multisampling, when the
// window has a depth buffer), or into an off-screen target at the view's resolution, which is then
// resolved if multisampled and stretched onto the window. Also holds the sun's shadow map.
//
// Without multisampling the view's colour is a texture, and the caller draws it onto the window as
// one rectangle: nearest-filtered when the view is exactly half or all of the window on both axes
// (each texel onto whole pixels), smoothly filtered otherwise. A software rasteriser fills that in
// about two thirds of the time of a filtered blit.

namespace kora::detail {

class GlTargets {
public:
    ~GlTargets();
    // Prepares for a window of w x h pixels at this scale and sample count; binds the scene target
    // and sets its viewport. Falls back to drawing straight into the window if a target cannot be
    // made (without depth testing when the window has no depth buffer).
    void BeginScene(int windowWidth, int windowHeight, float resolutionScale, int samples);
    // Whether the window has a depth buffer: only then is a view at the window's size (without
    // multisampling) drawn straight into it.
    void SetWindowDepth(bool has) { windowDepth_ = has; }
    // Binds the window. Returns the scene's colour texture, filtered for its size, when the caller
    // still has to draw it onto the window; else 0, the scene already copied there.
    unsigned EndScene();
    int SceneWidth() const { return sceneW_; }
    int SceneHeight() const { return sceneH_; }
    void BindScene() const;

    // A depth texture of size x size with comparison sampling; 0 when it cannot be made.
    unsigned ShadowMap(int size);
    void BindShadowTarget(int size);
    // A 1 x 1 depth texture to keep the shadow sampler valid when there is no map.
    unsigned DummyShadowMap();
    void Release();

private:
    struct Fbo {
        unsigned fbo = 0, color = 0, depth = 0;
        int w = 0, h = 0, samples = -1;
        bool colorTexture = false;  // the colour is a texture, not a renderbuffer
        int filter = 0;             // the texture's filter (GL_NEAREST or GL_LINEAR)
    };
    bool Make(Fbo& f, int w, int h, int samples, bool withDepth, bool colorTexture = false);
    static void Free(Fbo& f);

    Fbo scene_, resolve_;
    bool direct_ = true;
    bool windowDepth_ = true;
    int windowW_ = 0, windowH_ = 0, sceneW_ = 0, sceneH_ = 0, samples_ = 0;
    unsigned shadowTex_ = 0, shadowFbo_ = 0, dummyShadow_ = 0;
    int shadowSize_ = 0;
    int maxSamples_ = -1;
};

}  // namespace kora::detail
