#pragma once
// The immediate-mode GUI's fonts, one atlas shared by every ImGui context: DejaVu Sans at the
// overlay's size and DejaVu Sans Bold at a few sizes that Gui:: calls scale between. Without font
// files ImGui's own small font stands in.

struct ImFont;
struct ImFontAtlas;

namespace kora::detail::GuiFonts {

ImFontAtlas* SharedAtlas();  // built on first use
ImFont* Regular();
// The bold font nearest `pixelSize`, and the scale that brings it to that size.
ImFont* Bold(float pixelSize, float& scale);

}  // namespace kora::detail::GuiFonts
