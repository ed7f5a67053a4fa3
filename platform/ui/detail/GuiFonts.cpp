/*
 * Builds the GUI's fonts into one ImGui atlas on the first call to an accessor, then hands out
 * pointers into it. The constructor finds the files, adds a regular face and one bold face per
 * listed size, and bakes them. Later calls share that static instance.
 */
#include "platform/ui/detail/GuiFonts.h"

#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/FontLibrary.h"

namespace kora::detail::GuiFonts {
namespace {
constexpr float kOverlaySize = 16;
constexpr float kBoldSizes[] = {18, 28, 40, 56};

struct Fonts {
    ImFontAtlas atlas;
    ImFont* regular = nullptr;
    std::vector<ImFont*> bold;
    Fonts() {
        FontLibrary& lib = FontLibrary::Get();
        std::string regularPath = lib.FindFile("DejaVuSans.ttf"), boldPath = lib.FindFile("DejaVuSans-Bold.ttf");
        // Either face stands in for the other, so both paths end up empty only when neither file
        // was found.
        if (boldPath.empty()) boldPath = regularPath;
        if (regularPath.empty()) regularPath = boldPath;
        const ImWchar* ranges = atlas.GetGlyphRangesDefault();
        if (!regularPath.empty()) regular = atlas.AddFontFromFileTTF(regularPath.c_str(), kOverlaySize, nullptr, ranges);
        if (!regular) {
            Log("Immediate-mode GUI: no DejaVu font file; using its built-in font");
            regular = atlas.AddFontDefault();
        }
        for (float size : kBoldSizes) {
            ImFont* f = boldPath.empty() ? nullptr : atlas.AddFontFromFileTTF(boldPath.c_str(), size, nullptr, ranges);
            // A failed size still gets an entry, keeping bold[i] in step with kBoldSizes[i] for
            // Bold's lookup.
            bold.push_back(f ? f : regular);
        }
        atlas.Build();
        // The glyphs are baked: the face files (a copy per size, 3.6 MB) are not read again. The
        // coverage bytes stay for the window's back end to upload.
        atlas.ClearInputData();
    }
};
Fonts& Get() {
    static Fonts fonts;
    return fonts;
}
}  // namespace

ImFontAtlas* SharedAtlas() { return &Get().atlas; }
ImFont* Regular() { return Get().regular; }

ImFont* Bold(float pixelSize, float& scale) {
    Fonts& f = Get();
    size_t best = 0;
    // The strict comparison keeps the smaller size on a tie: 34 is 6 from both 28 and 40, so 28
    // wins and scale is about 1.21.
    for (size_t i = 1; i < f.bold.size(); ++i)
        if (std::abs(kBoldSizes[i] - pixelSize) < std::abs(kBoldSizes[best] - pixelSize)) best = i;
    ImFont* font = f.bold[best];
    scale = pixelSize > 0 ? pixelSize / font->FontSize : 1;
    return font;
}

}  // namespace kora::detail::GuiFonts
