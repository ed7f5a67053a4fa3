/*
 * One macro list drives everything here: a row pairs a function pointer type with a name, and
 * whoever expands the list passes a macro saying what to do with a row. It is expanded here to
 * declare the pointers, in GlApi.cpp to define them as null, and inside Load to fill them, so the
 * three stay in step. Load has to succeed before the first gl:: call, since until then the
 * pointers are null. Adding a function takes one new row, but that also makes it compulsory,
 * because Load returns false when a single one is absent.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded through the window's GetProcAddress so the same
// code runs on desktop GL 3.3 core and GL ES 3.0. Call as gl::Clear(...). Only platform/render's GL
// files include this.

#include <GL/glcorearb.h>

#include <string>

// X(function pointer type, name without the "gl" prefix)
#define KORA_GL_FUNCTIONS(X)                                                \
    X(PFNGLGETSTRINGPROC, GetString)                                        \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                    \
    X(PFNGLGETERRORPROC, GetError)                                          \
    X(PFNGLVIEWPORTPROC, Viewport)                                          \
    X(PFNGLSCISSORPROC, Scissor)                                            \
    X(PFNGLENABLEPROC, Enable)                                              \
    X(PFNGLDISABLEPROC, Disable)                                            \
    X(PFNGLCLEARPROC, Clear)                                                \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                      \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                        \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                        \
    X(PFNGLCOLORMASKPROC, ColorMask)                                        \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                        \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                        \
    X(PFNGLCULLFACEPROC, CullFace)                                          \
    X(PFNGLFRONTFACEPROC, FrontFace)                                        \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                    \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                      \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                      \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                    \
    X(PFNGLFINISHPROC, Finish)                                              \
    X(PFNGLFLUSHPROC, Flush)                                                \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                      \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                      \
    X(PFNGLBUFFERDATAPROC, BufferData)                                      \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                      \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                            \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                    \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, VertexAttribIPointer)                  \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                    \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                  \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                      \
    X(PFNGLCREATESHADERPROC, CreateShader)                                  \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                  \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                    \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                          \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                  \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                  \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                    \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                        \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                      \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                      \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                        \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                        \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                        \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                        \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                        \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                      \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                          \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                    \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                              \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                    \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                      \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                              \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                    \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                              \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                    \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                        \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                      \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                  \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)            \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)              \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                          \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                    \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                          \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                    \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

namespace kora::gl {

// Turns a row into a declaration: the row for Clear becomes "extern PFNGLCLEARPROC Clear;", so
// gl::Clear(mask) is a call through a global variable. The extern matters because each source file
// that includes this header sees the line; without it each would define its own copy and the
// linker would report duplicates. GlApi.cpp expands the same list without extern, which gives the
// one real definition.
#define KORA_GL_DECLARE(type, name) extern type name;
KORA_GL_FUNCTIONS(KORA_GL_DECLARE)
#undef KORA_GL_DECLARE

// Loads every entry point; false (with the missing names in `error`) when one is absent.
bool Load(void* (*getProcAddress)(const char* name), std::string& error);
// True after a Load that found the full list. A Load with something missing leaves this false,
// although the pointers it did find are set. Cleanup code such as the destructors of GlProgram and
// GlMeshCache asks here first, so that it does not call through a null pointer when GL was never
// loaded. It does not tell whether a GL context is still current: only another Load changes the
// answer.
bool Loaded();

}  // namespace kora::gl
