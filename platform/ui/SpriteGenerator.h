#pragma once
// The game's procedural sprites, drawn by code from signed distances so they stay smooth at any
// size: white shapes (tinted by the Image colour) with a little grey shading where it reads better.
// RoundedPanel, Bar and Shadow are meant for sliced drawing; their borders say how many pixels of
// each edge stay unstretched.

#include <cstdint>
#include <string>
#include <vector>

namespace kora {

class SpriteGenerator {
public:
    struct Image {
        std::string name;
        int width = 0, height = 0;
        int borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;  // pixels
        std::vector<uint8_t> rgba;  // rows top to bottom
    };

    // Every procedural sprite, in a fixed order.
    static std::vector<Image> All();
    static std::vector<std::string> Names();
};

}  // namespace kora
