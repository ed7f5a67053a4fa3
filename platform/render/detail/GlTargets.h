#pragma once
// Where a frame is drawn: straight into the window, or (for a resolution scale below 1 or MSAA)
// into an off-screen target that is then resolved and stretched onto the window. Also holds the
// sun's shadow map.
//
// A view of exactly half the window's size on both axes (dynamic resolution's floor) is not blitted:
// its colour is a texture, and the caller doubles each pixel onto the window with a draw of its own.
// A software rasteriser fills that pass in about two thirds of the time its filtered blit takes.

namespace kora::detail {

class GlTargets {
public:
    ~GlTargets();
    // Prepares for a window of w x h pixels at this scale and sample count; binds the scene target
    // and sets its viewport. Falls back to drawing straight into the window if a target cannot be
    // made.
    void BeginScene(int windowWidth, int windowHeight, float resolutionScale, int samples);
    // Copies the scene onto the window (if off-screen) and binds the window. Returns the scene's
    // colour texture when the caller still has to double it onto the window (a half-size view),
    // else 0.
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
        bool colorTexture = false;  // the colour is a texture (nearest filtered), not a renderbuffer
    };
    bool Make(Fbo& f, int w, int h, int samples, bool withDepth, bool colorTexture = false);
    bool Halves() const { return samples_ == 0 && sceneW_ * 2 == windowW_ && sceneH_ * 2 == windowH_; }
    static void Free(Fbo& f);

    Fbo scene_, resolve_;
    bool direct_ = true;
    int windowW_ = 0, windowH_ = 0, sceneW_ = 0, sceneH_ = 0, samples_ = 0;
    unsigned shadowTex_ = 0, shadowFbo_ = 0, dummyShadow_ = 0;
    int shadowSize_ = 0;
    int maxSamples_ = -1;
};

}  // namespace kora::detail
