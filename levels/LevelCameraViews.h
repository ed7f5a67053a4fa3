#pragma once
// Gives the level HUD's camera switch something to show: the follow camera on this object takes the
// distance and height of the view the HUD's camera counter stands at (1, 2 or 3). The HUD starts the
// counter at 2, so view 2 is the scene's usual chase view; each press of the camera button moves on
// one view. A counter outside the table, or no HUD, leaves the camera as it is.

#include <vector>

#include "platform/core/Component.h"

namespace kora {

class LevelCameraViews final : public Component {
public:
    std::vector<float> distances = {4.5f, 7, 11};  // metres behind the car, per view 1..3
    std::vector<float> heights = {1.8f, 2.8f, 5.5f};  // metres above it, per view 1..3

    static void Fields(FieldVisitor& f, LevelCameraViews& c);

    void OnFrame() override;  // before the follow camera moves (after the frame)
};

}  // namespace kora
