#pragma once
// PNG reading (mesh textures from content/assets) and writing (screenshots).

#include <cstdint>
#include <string>

#include "platform/render/detail/ProceduralTextures.h"

namespace kora::detail {

// Reads an 8-bit RGBA image; false with a message naming the file when it cannot.
bool LoadPng(const std::string& path, TextureImage& out, std::string& error);
// Writes RGBA rows top to bottom; false with a message when it cannot.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error);

}  // namespace kora::detail
