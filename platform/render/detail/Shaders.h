#pragma once
// GLSL bodies (after the version line GlProgram adds). Written to compile both as GLSL 3.30 core and
// GLSL ES 3.00: explicit attribute locations, `in`/`out`, texture(), no desktop-only built-ins.

namespace kora::detail::Shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
extern const char* const kDoubleVertex;
extern const char* const kDoubleFragment;

}  // namespace kora::detail::Shaders
