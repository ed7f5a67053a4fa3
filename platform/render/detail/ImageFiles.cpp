/*
 * Moves RGBA8 pixels between PNG files and memory through the stb libraries, whose function bodies
 * are compiled into this translation unit. Both functions return false and fill error on failure,
 * and LoadPng leaves out untouched until every check has passed.
 */
#include "platform/render/detail/ImageFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace kora::detail {

bool LoadPng(const std::string& path, TextureImage& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + " does not exist";
        return false;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand any channel layout to RGBA; n only receives the file's own
    // channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
        return false;
    }
    // stb owns data, so this exit has to free it too. 8192 itself still passes, which caps the
    // copy below at 8192 * 8192 * 4 = 268435456 bytes.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        stbi_image_free(data);
        error = path + ": size " + std::to_string(w) + "x" + std::to_string(h) + " outside 1..8192";
        return false;
    }
    out.width = w, out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string& error) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, so there is no directory to create.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        error = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace kora::detail
