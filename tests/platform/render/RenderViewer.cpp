// A small program to look at scenes through the renderer and measure it:
//   kora_render_viewer [--scene NAME | --scene-file PATH | --objects N] [--quality 0|1|2] [--size WxH]
//                      [--scale S] [--msaa N] [--night] [--orbit] [--overlay] [--screenshot FILE --at SECONDS]
//                      [--seconds S] [--bench]
// Game time advances 1/60 s per frame, so --at is reproducible. --bench runs without vsync and prints
// one line of figures: frames per second, draw calls, triangles and the time to the first frame.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList2D.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderScene.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SceneLook.h"
#include "platform/render/Window.h"
#ifdef HAS_KORA_UI
#include "platform/ui/UiSystem.h"
#endif

using namespace kora;

namespace {

// Seconds on a clock that isn't moved by changes to the system time, counted from an arbitrary
// origin, so only the difference between two calls means anything.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Negative defaults mean "not given": quality, scale and msaa then leave the project's settings
// alone, and seconds lets main work out the run length. For objects the unset value is 0, which
// makes main load a scene instead of building one.
struct Args {
    std::string scene = "RenderTest", sceneFile, screenshot;
    int objects = 0, quality = -1, width = 1280, height = 720;
    double at = 2, seconds = -1;
    float scale = -1;  // overrides the level's resolution scale
    int msaa = -1;     // overrides the level's MSAA samples
    bool night = false, orbit = false, bench = false, overlay = false;
};

// Returns false on the first unknown option, missing value or malformed size, and main then prints
// the usage. Later options overwrite earlier ones, since each simply assigns its field.
bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        // Steps i past the value it returns, so the loop doesn't read that value as an option.
        // When the option is the last argument it returns null, the && in the chain below fails,
        // no later name matches, and the final else refuses the command line.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (k == "--night") a.night = true;
        else if (k == "--orbit") a.orbit = true;
        else if (k == "--bench") a.bench = true;
        else if (k == "--overlay") a.overlay = true;
        else if ((k == "--scene") && (v = next())) a.scene = v;
        else if ((k == "--scene-file") && (v = next())) a.sceneFile = v;
        else if ((k == "--objects") && (v = next())) a.objects = std::atoi(v);
        else if ((k == "--quality") && (v = next())) a.quality = std::atoi(v);
        else if ((k == "--screenshot") && (v = next())) a.screenshot = v;
        else if ((k == "--at") && (v = next())) a.at = std::atof(v);
        else if ((k == "--scale") && (v = next())) a.scale = static_cast<float>(std::atof(v));
        else if ((k == "--msaa") && (v = next())) a.msaa = std::atoi(v);
        else if ((k == "--seconds") && (v = next())) a.seconds = std::atof(v);
        else if ((k == "--size") && (v = next())) {
            // Both numbers must be read: "800x600" gives 2, while "800" gives 1 and is refused.
            if (std::sscanf(v, "%dx%d", &a.width, &a.height) != 2) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Position and scale are local, so under a parent they are offsets: a bulb at x -0.8 on a lamp at
// x 5 ends up at x 4.2. The renderer is returned so the caller can set what the parameters don't
// cover, such as texture, tiling or glow.
MeshRenderer* Add(World& w, SceneObject* parent, const char* name, const char* mesh, Vector3 pos, Vector3 scale,
                  Color color, bool isStatic) {
    SceneObject* o = w.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(pos);
    o->GetTransform().SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->color = color;
    r->isStatic = isStatic;
    r->gloss = 0.7f;
    return r;
}

// About `n` renderers along a road: static props and lamps either side, toy cars built from a mesh
// made with the builder (one renderer each plus wheels), a camera behind the first car.
void BuildStressScene(World& w, int n) {
    const Color palette[] = {Color::Hex(0xE8322E), Color::Hex(0xFFD23F), Color::Hex(0x17B3A3), Color::Hex(0xFF8F1F),
                             Color::Hex(0x8E4FD9)};
    MeshBuilder b;
    b.Paint(Color::White()).Gloss(0.85f);
    b.AddBevelBox({0, 0.55f, 0}, {1.3f, 0.5f, 2.3f}, 0.12f);
    b.AddBevelBox({0, 0.98f, -0.2f}, {1.05f, 0.45f, 1.15f}, 0.1f);
    b.Paint(Color::Hex(0x223047)).Gloss(1);
    b.AddBox({0, 1.0f, 0.39f}, {0.92f, 0.36f, 0.05f}, Quaternion::Euler(-20, 0, 0));
    b.Paint(Color::Hex(0xFFF8DC)).Emissive(Color::Hex(0xFFF1B8));
    for (float x : {-0.4f, 0.4f}) b.AddBox({x, 0.6f, 1.15f}, {0.3f, 0.14f, 0.04f});
    b.Paint(Color::Hex(0xFF3B30)).Emissive(Color::Hex(0x7A0F0A));
    for (float x : {-0.45f, 0.45f}) b.AddBox({x, 0.62f, -1.15f}, {0.28f, 0.12f, 0.04f});
    // The car bodies below find this mesh by name, so this string and the one passed to Add for
    // "Body" must stay the same. All cars share the one mesh and differ by the color given to
    // their renderer.
    MeshLibrary::Register("ViewerToyCar", b.Build());

    SceneObject* look = w.CreateObject("Look");
    look->AddComponent<SceneLook>();
    SceneObject* camObj = w.CreateObject("Main Camera");
    camObj->tag = "MainCamera";
    // This pose holds only without --orbit, which places the camera anew before every tick.
    camObj->GetTransform().SetPosition({0, 6, -12});
    camObj->GetTransform().SetEulerAngles({16, 0, 0});
    camObj->AddComponent<Camera>()->fieldOfView = 55;

    auto* ground = Add(w, nullptr, "Ground", "Plane", {0, 0, 100}, {160, 1, 260}, Color::White(), true);
    ground->texture = "Grass", ground->tilingU = 30, ground->tilingV = 50, ground->castShadows = false;
    // The road lies 0.01 above the ground plane; at the same height the two surfaces would fight
    // for the same depth and flicker.
    auto* road = Add(w, nullptr, "Road", "Plane", {0, 0.01f, 100}, {8, 1, 260}, Color::White(), true);
    road->texture = "RoadLines", road->tilingV = 30, road->castShadows = false;
    // The ground and the road, already added, count towards n.
    int made = 2;
    const char* propMeshes[] = {"RoundedBox", "Cylinder", "Sphere", "Ramp", "Box"};
    // Each car costs five renderers (a body and four wheels) and each lamp three (post, bulb and
    // arm); props fill up the rest. For n = 600 that is 30 cars, 20 lamps and 600 - 2 - 150 - 60 =
    // 388 props. The minimums of one car and one lamp mean that even n = 1 yields 10 renderers.
    // Lights and particles come on top and aren't counted, so change these factors together with
    // the loops below.
    int cars = std::max(1, n / 20);
    int lamps = std::max(1, n / 30);
    int props = std::max(0, n - made - cars * 5 - lamps * 3);
    // Placement uses only i, with no random numbers, so the same n gives the same scene on each
    // run and figures can be compared.
    for (int i = 0; i < props; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        // Props come in pairs, one on each side at the same z, spread over 220 units: with 388
        // props a pair stands about every 1.13 units. The max keeps the divisor from being zero
        // when there is a single prop.
        float z = static_cast<float>(i / 2) * (220.0f / std::max(1, props / 2));
        // The remainder runs from 0 to 4, so props stand 6.5 to 10.5 units from the middle of the
        // road.
        float x = side * (6.5f + static_cast<float>((i * 7) % 5));
        // Sizes run from 0.8 to 1.7 in steps of 0.15. The height of half the size used below puts
        // the bottom of a centred unit mesh at y 0.
        float s = 0.8f + static_cast<float>((i * 13) % 7) * 0.15f;
        Add(w, nullptr, "Prop", propMeshes[i % 5], {x, s * 0.5f, z}, {s, s, s}, palette[i % 5], true)->texture =
            (i % 7 == 0) ? "Checker" : "";
    }
    for (int i = 0; i < lamps; ++i) {
        SceneObject* lamp = w.CreateObject("Lamp");
        // Spreads the lamps over 200 units starting at z 10; 20 lamps stand 10 units apart, the
        // last at z 200.
        float z = 10.0f + static_cast<float>(i) * (200.0f / lamps);
        lamp->GetTransform().SetPosition({5.0f, 0, z});
        Add(w, lamp, "Post", "Cylinder", {0, 2, 0}, {0.18f, 4, 0.18f}, Color::Hex(0x3A4150), true);
        Add(w, lamp, "Bulb", "Sphere", {-0.8f, 3.8f, 0}, {0.3f, 0.3f, 0.3f}, Color::Hex(0xFFF4D6), true)->emissiveColor =
            Color::Hex(0xFFE7A8);
        // The light is an object of its own, a little below the bulb, because the bulb mesh only
        // has an emissive color and the Light component is added separately.
        SceneObject* l = w.CreateObject("Glow", lamp);
        l->GetTransform().SetLocalPosition({-0.8f, 3.5f, 0});
        auto* light = l->AddComponent<Light>();
        light->type = Light::Type::Point, light->range = 11, light->intensity = 1.5f, light->color = Color::Hex(0xFFD9A0);
        light->flare = true;
        Add(w, lamp, "Arm", "Box", {-0.4f, 3.95f, 0}, {0.9f, 0.12f, 0.14f}, Color::Hex(0x3A4150), true);
    }
    for (int i = 0; i < cars; ++i) {
        SceneObject* car = w.CreateObject("Car");
        // Odd cars stand at x 1.8 and even ones at x -1.8, turned by half a circle, with 9 units
        // between neighbours in z: car 0 is at z 4, car 1 at z 13. Body, wheels and beam are
        // children, so they turn with the car.
        car->GetTransform().SetPosition({(i % 2 ? 1.8f : -1.8f), 0, 4.0f + static_cast<float>(i) * 9});
        car->GetTransform().SetEulerAngles({0, i % 2 ? 0.0f : 180.0f, 0});
        car->AddComponent<BlobShadow>();
        Add(w, car, "Body", "ViewerToyCar", {}, {1, 1, 1}, palette[i % 5], false);
        // The low bit of k picks the side and the high bit the axle: k = 0 is (-0.7, -0.75) in x
        // and z, k = 3 is (0.7, 0.75). The palette index is one past the body's, so wheels never
        // share their car's color entry.
        for (int k = 0; k < 4; ++k)
            Add(w, car, "Wheel", "Wheel", {k % 2 ? 0.7f : -0.7f, 0.32f, k / 2 ? 0.75f : -0.75f}, {0.34f, 0.64f, 0.64f},
                palette[(i + 1) % 5], false);
        SceneObject* beam = w.CreateObject("Beam", car);
        beam->GetTransform().SetLocalPosition({0, 0.62f, 1.3f});
        auto* spot = beam->AddComponent<Light>();
        spot->type = Light::Type::Spot, spot->range = 15, spot->spotAngle = 60, spot->intensity = 1.5f;
        spot->color = Color::Hex(0xFFF1C9);
    }
    SceneObject* fx = w.CreateObject("Exhaust");
    fx->GetTransform().SetPosition({-1.8f, 0.4f, 2.8f});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->emissionRate = 30, ps->startSpeed = 1.5f, ps->startSize = 0.3f, ps->endSize = 2.5f, ps->lifetime = 1.6f;
    ps->startColor = Color(0.85f, 0.85f, 0.9f, 0.5f), ps->startColor2 = ps->startColor;
    ps->direction = {0, 0.5f, -1};
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before anything else, so the time to the first frame includes loading the settings,
    // opening the window and loading the scene.
    const double start = Now();
    Args a;
    if (!Parse(argc, argv, a)) {
        std::fprintf(stderr,
                     "usage: kora_render_viewer [--scene NAME | --scene-file PATH | --objects N] [--quality Q] "
                     "[--size WxH] [--scale S] [--msaa N] [--night] [--orbit] [--overlay] [--screenshot FILE --at SECONDS] "
                     "[--seconds S] [--bench]\n");
        // Exit code 2 is kept for a bad command line; failures to load settings, open the window,
        // load the scene or take the screenshot return 1.
        return 2;
    }
    std::string error;
    auto settings = Content::LoadProjectSettings(error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The overrides go into every level before the World receives the settings, so they hold
    // whichever level is chosen. Scale must be above 0 to count, but msaa accepts 0, which lets
    // --msaa 0 override a level that asks for samples.
    for (QualityLevel& q : settings->qualityLevels) {
        if (a.scale > 0) q.resolutionScale = a.scale;
        if (a.msaa >= 0) q.antiAliasing = a.msaa;
    }
    World world(*settings, Content::Dir());
    if (a.quality >= 0) QualitySettings::SetQualityLevel(a.quality);

    Window::Options wo;
    // With vsync on, the frame rate would be held to the display's refresh rate and say little
    // about the renderer.
    wo.vsync = !a.bench;
    auto window = Window::Create("Kora RC render viewer", a.width, a.height, wo, &error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    window->Attach(world);
#ifdef HAS_KORA_UI
    {
        // The lambda keeps a bare pointer, so it may be called only while the window exists. It
        // asks for the size on each call instead of storing it once.
        Window* w = window.get();
        UiSystem::Install(world).SetScreenSizeSource(
            [w] { return Vector2(static_cast<float>(w->Width()), static_cast<float>(w->Height())); });
    }
#endif
    auto renderer = RenderSystem::Create(world, window.get());

    // A positive object count wins over both scene options, and --scene-file wins over --scene. A
    // plain name such as RenderTest becomes scenes/RenderTest.json under the content folder.
    if (a.objects > 0) {
        BuildStressScene(world, a.objects);
    } else {
        std::string path = a.sceneFile.empty() ? Content::Dir() + "/scenes/" + a.scene + ".json" : a.sceneFile;
        if (!world.LoadSceneFile(path, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    // Has to follow the scene setup, because it switches the looks that the scene has put into the
    // world.
    if (a.night)
        if (RenderScene* s = RenderScene::Find(world))
            for (SceneLook* l : s->looks) l->night = true;

    double firstFrameMs = -1;
    long long frames = 0;
    // Frames are counted when the renderer reports them finished, not per loop pass. The -1 start
    // value makes sure only the first report sets the time.
    renderer->SetFrameFinishedCallback([&] {
        if (firstFrameMs < 0) firstFrameMs = (Now() - start) * 1000.0;
        ++frames;
    });

    // --overlay: a panel, a textured tile and a clipped strip through the 2D overlay each frame.
    TextureId tile{};
    if (a.overlay) {
        std::vector<uint8_t> px(32 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Squares of 8 pixels, four per row: pixel (0, 0) is dark, while (8, 0), at byte
                // offset 32, is yellow.
                bool on = ((x / 8) + (y / 8)) % 2;
                uint8_t* p = &px[static_cast<size_t>((y * 32 + x) * 4)];
                p[0] = on ? 255 : 40, p[1] = on ? 210 : 40, p[2] = on ? 60 : 40, p[3] = 255;
            }
        tile = Textures::Create(32, 32, px.data(), false);
    }
    auto drawOverlay = [&] {
        DrawList2D& d = FrameOverlay();
        d.AddQuad(20, 20, 340, 120, 0, 0, 1, 1, DrawList2D::PackColor(0.1f, 0.1f, 0.2f, 0.6f));
        d.AddQuad(30, 30, 110, 110, 0, 0, 1, 1, DrawList2D::PackColor(1, 1, 1, 1), tile);
        // The clip covers x 120 to 220. The strip below starts at x 100 and runs past 220, so it
        // is cut on both sides.
        d.SetClip(120, 30, 100, 80);
        d.AddQuad(100, 40, 330, 100, 0, 0, 1, 1, DrawList2D::PackColor(1, 0.3f, 0.3f, 0.9f));
        d.SetClip(0, 0, 0, 0);
    };

    const double dt = 1.0 / 60;
    double gameTime = 0;
    bool shotRequested = false;
    double benchStart = 0;
    long long benchFrames = 0;
    double sumDraws = 0, sumTris = 0, sumShadow = 0, sumPlan = 0;
    // An explicit --seconds wins; otherwise a benchmark takes 6 s, a run without a screenshot goes
    // on until the window closes, and a screenshot run stops 0.2 s after its moment, at 2.2 for
    // the default --at. Benchmarks compare this with real time, other runs with game time.
    const double runSeconds = a.seconds > 0 ? a.seconds : (a.bench ? 6.0 : (a.screenshot.empty() ? 1e9 : a.at + 0.2));
    // Looked up once the scene is in place; it may be null, which the orbit code checks.
    Camera* cam = Camera::MainOf(world);
    const Vector3 orbitCentre{0, 0.8f, 8};
    while (!window->QuitRequested()) {
        if (a.orbit && cam) {
            // 0.35 radians per game second, so a full circle takes about 18 s. It starts at (0,
            // 6.8, -8), and since it follows game time, a screenshot at a given moment shows the
            // same angle on each run.
            float ang = static_cast<float>(gameTime) * 0.35f;
            Vector3 p = orbitCentre + Vector3{std::sin(ang) * -16, 6, std::cos(ang) * -16};
            cam->GetTransform().SetPosition(p);
            cam->GetTransform().LookAt(orbitCentre);
        }
        // Adding 1/60 over and over can land a hair below the requested time; the small tolerance
        // keeps the shot from slipping a frame. The flag makes sure it is requested once.
        if (!a.screenshot.empty() && !shotRequested && gameTime + 1e-9 >= a.at) {
            renderer->RequestScreenshot(a.screenshot);
            shotRequested = true;
        }
        if (a.overlay) drawOverlay();
        world.Tick(dt);
        gameTime += dt;
        // The first 30 frames are left out as warm-up. Clock and sums restart when the 30th is
        // finished, and from the 31st on each pass adds to the averages.
        if (a.bench && frames == 30) benchStart = Now(), benchFrames = 0, sumDraws = sumTris = sumShadow = sumPlan = 0;
        if (a.bench && frames > 30) {
            ++benchFrames;
            sumDraws += static_cast<double>(renderer->Stats().drawCalls);
            sumShadow += static_cast<double>(renderer->Stats().shadowDrawCalls);
            sumTris += static_cast<double>(renderer->Stats().triangles);
            sumPlan += renderer->Stats().planMs;
        }
        // A screenshot that failed ends the program with code 1. After a good one the run stops
        // early, unless a benchmark or an explicit --seconds still has time to go.
        if (shotRequested && !renderer->ScreenshotPending()) {
            if (!renderer->LastScreenshotError().empty()) return 1;
            if (!a.bench && a.seconds <= 0) break;
        }
        if (gameTime >= runSeconds && !a.bench) break;
        // benchStart is 0 until warm-up is over, so without the benchFrames check the elapsed time
        // would be meaningless and could end the run at once.
        if (a.bench && benchFrames > 0 && Now() - benchStart >= runSeconds) break;
    }
    const RenderStats& s = renderer->Stats();
    // A benchmark closed during warm-up has no measured frames and prints the short line instead,
    // which also avoids dividing by zero. In the long line draws, triangles and plan time are
    // averages, while objects, cells and lights come from the latest stats.
    if (a.bench && benchFrames > 0) {
        double secs = Now() - benchStart;
        std::printf("scene=%s quality=%d size=%dx%d scene=%dx%d frames=%lld fps=%.1f frameMs=%.2f drawCalls=%.1f "
                    "shadowDraws=%.1f triangles=%.0f objects=%zu cells=%zu lights=%zu planMs=%.2f firstFrameMs=%.0f\n",
                    a.objects > 0 ? ("objects" + std::to_string(a.objects)).c_str() : a.scene.c_str(),
                    QualitySettings::GetQualityLevel(), s.width, s.height, s.sceneWidth, s.sceneHeight, benchFrames,
                    static_cast<double>(benchFrames) / secs, secs * 1000.0 / static_cast<double>(benchFrames),
                    sumDraws / static_cast<double>(benchFrames), sumShadow / static_cast<double>(benchFrames),
                    sumTris / static_cast<double>(benchFrames), s.visibleObjects + s.culledObjects, s.staticCells,
                    s.lights, sumPlan / static_cast<double>(benchFrames), firstFrameMs);
    } else {
        std::printf("frames=%lld drawCalls=%zu triangles=%zu visible=%zu firstFrameMs=%.0f\n", frames, s.drawCalls,
                    s.triangles, s.visibleObjects, firstFrameMs);
    }
    return 0;
}
