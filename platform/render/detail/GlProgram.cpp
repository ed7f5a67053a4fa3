/*
 * Builds a shader program from a shared prefix, a block of defines and two source bodies, and
 * remembers uniform locations. SetEs has to be called before Build to affect it, as the prefix is
 * chosen there from a flag shared by all programs.
 */
#include "platform/render/detail/GlProgram.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/render/detail/GlApi.h"

namespace kora::detail {

namespace {
bool gEs = false;

unsigned Compile(GLenum kind, const std::string& source, const std::string& name, bool& ok) {
    GLuint s = gl::CreateShader(kind);
    const char* text = source.c_str();
    gl::ShaderSource(s, 1, &text, nullptr);
    gl::CompileShader(s);
    GLint status = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &status);
    if (!status) {
        GLint len = 0;
        gl::GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so the log is still a valid empty string when the driver gives
        // no message.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        gl::GetShaderInfoLog(s, len, nullptr, log.data());
        Logf("Renderer: the %s shader of \"%s\" does not compile: %s", kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
             name.c_str(), log.data());
        ok = false;
    }
    return s;
}
}  // namespace

void GlProgram::SetEs(bool es) { gEs = es; }
bool GlProgram::IsEs() { return gEs; }

// GLSL wants the version line first, so defines are appended after this text.
std::string GlProgram::Prefix() {
    if (gEs) return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

GlProgram::~GlProgram() {
    if (program_ && gl::Loaded()) gl::DeleteProgram(program_);
}

// Expects a fresh object. Both shaders are compiled even if the first fails, so one run logs the
// errors of both. After any failure program_ stays 0.
bool GlProgram::Build(const std::string& name, const std::string& defines, const char* vertexBody,
                      const char* fragmentBody) {
    bool ok = true;
    std::string head = Prefix() + defines + "\n";
    unsigned vs = Compile(GL_VERTEX_SHADER, head + vertexBody, name, ok);
    unsigned fs = Compile(GL_FRAGMENT_SHADER, head + fragmentBody, name, ok);
    if (ok) {
        program_ = gl::CreateProgram();
        gl::AttachShader(program_, vs);
        gl::AttachShader(program_, fs);
        gl::LinkProgram(program_);
        GLint status = 0;
        gl::GetProgramiv(program_, GL_LINK_STATUS, &status);
        if (!status) {
            GLint len = 0;
            gl::GetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
            std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
            gl::GetProgramInfoLog(program_, len, nullptr, log.data());
            Logf("Renderer: shader program \"%s\" does not link: %s", name.c_str(), log.data());
            gl::DeleteProgram(program_);
            program_ = 0;
            ok = false;
        }
    }
    // A linked program keeps its attached shaders alive; this only drops our hold on them.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    return ok;
}

void GlProgram::Use() const { gl::UseProgram(program_); }

int GlProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    int loc = gl::GetUniformLocation(program_, name);
    // A location of -1 is stored too, so absent names are also asked of GL only once.
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace kora::detail
