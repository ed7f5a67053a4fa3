#pragma once
// A linked shader program. Sources are written once in the subset GLSL 3.30 core and GLSL ES 3.00
// share; only the first lines (version, precision, defines) differ per target.

#include <string>
#include <unordered_map>

namespace kora::detail {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure logs the compiler's message with `name` and returns false.
    bool Build(const std::string& name, const std::string& defines, const char* vertexBody, const char* fragmentBody);
    void Use() const;
    int Uniform(const char* name);  // -1 when absent (optimised away)
    unsigned Id() const { return program_; }

    // "#version 330 core" on desktop, "#version 300 es" plus precisions on phones.
    static std::string Prefix();
    static void SetEs(bool es);
    static bool IsEs();

private:
    unsigned program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

}  // namespace kora::detail
