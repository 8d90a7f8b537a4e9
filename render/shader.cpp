/*
 * Turns a vertex file and a fragment file into a linked GL program, first splicing in the text of
 * quoted `#include` lines, resolved against the including file's folder and nested up to a fixed
 * depth. Load only records the two paths and calls Build, so Build can run again later to rebuild
 * from the same files; the new program replaces the old one only after a successful link. Uniform
 * locations are looked up on first use and cached by name, and the cache is dropped whenever the
 * program changes. Build, Destroy and every setter need the GL context current; errors go to
 * stderr with a "[shader]" prefix.
 */
#include "render/shader.h"

#include <glad/gl.h>

#include <cstdio>
#include <vector>

namespace render {

namespace {

// The top file is depth 0 and depth 9 fails, so a chain of at most nine files is read; a file that
// includes itself stops here instead of recursing without end.
constexpr int kMaxIncludeDepth = 8;
constexpr const char kIncludeWord[] = "#include ";
// sizeof counts the closing NUL, hence the minus one: the word is nine characters with its
// trailing space, so a line needs that space after "#include" to be taken as an include.
constexpr size_t kIncludeWordLength = sizeof kIncludeWord - 1;

}  // namespace

// Everything before the last slash or backslash, or "." when the path has neither:
// "shaders/lit.frag" gives "shaders" and "lit.frag" gives ".".
std::string DirectoryOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator);
}

bool Shader::Load(const char* vertexFile, const char* fragmentFile) {
    // A null pointer becomes an empty path, so Build then fails at the open and reports it.
    vertexPath = vertexFile ? vertexFile : "";
    fragmentPath = fragmentFile ? fragmentFile : "";
    return Build();
}

bool Shader::ReadFile(const std::string& path, std::string& text) {
    // Binary mode keeps the bytes exactly as stored; the "e" flag asks for close-on-exec where the
    // C library supports it.
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) {
        std::fprintf(stderr, "[shader] cannot open %s\n", path.c_str());
        return false;
    }
    std::string content;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, got);
    std::fclose(file);
    // `text` is written only here, so a failed open leaves the caller's string untouched.
    text = std::move(content);
    return true;
}

// Every line that is copied through gets a '\n' after it, so the output always ends in a newline
// even when the file does not.
bool Shader::Preprocess(const std::string& path, std::string& text, int depth) {
    if (depth > kMaxIncludeDepth) {
        std::fprintf(stderr, "[shader] #include nested too deeply in %s\n", path.c_str());
        return false;
    }
    std::string content;
    if (!ReadFile(path, content)) return false;
    const std::string directory = DirectoryOf(path);
    std::string output;
    output.reserve(content.size());
    size_t lineStart = 0;
    // A final '\n' moves lineStart to the end of the content, so no extra empty line is emitted
    // after it.
    while (lineStart < content.size()) {
        size_t lineEnd = content.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = content.size();
        const std::string line = content.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const size_t first = line.find_first_not_of(" \t");
        // Blank lines and lines not starting (after spaces or tabs) with the include word are
        // copied unchanged; an angle-bracket include does start with the word and then fails below
        // for lack of quotes.
        if (first == std::string::npos || line.compare(first, kIncludeWordLength, kIncludeWord) != 0) {
            output += line;
            output += '\n';
            continue;
        }
        // The first two double quotes after the word delimit the name; anything after the closing
        // quote is dropped.
        const size_t open = line.find('"', first);
        const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
        if (close == std::string::npos) {
            std::fprintf(stderr, "[shader] malformed #include in %s: %s\n", path.c_str(), line.c_str());
            return false;
        }
        // The name may contain folders: "sub/x.glsl" is read beneath this file's folder, and its
        // own includes then resolve against "sub".
        const std::string included = directory + "/" + line.substr(open + 1, close - open - 1);
        std::string expanded;
        // A failure anywhere in the nested files fails the whole source; no partial text is
        // returned.
        if (!Preprocess(included, expanded, depth + 1)) return false;
        output += expanded;
        output += '\n';
    }
    text = std::move(output);
    return true;
}

uint32_t Shader::Compile(uint32_t stage, const std::string& source, const std::string& label) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // One byte more than the reported length, zero-filled, so the message is terminated even when
    // GL reports length 0.
    std::vector<char> log(size_t(length > 0 ? length : 0) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    std::fprintf(stderr, "[shader] %s failed to compile:\n%s\n", label.c_str(), log.data());
    glDeleteShader(shader);
    return 0;
}

bool Shader::Build() {
    std::string vertexSource;
    std::string fragmentSource;
    // Both sources are read before anything is compiled, so a missing file costs no GL objects.
    if (!Preprocess(vertexPath, vertexSource, 0) || !Preprocess(fragmentPath, fragmentSource, 0)) return false;
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, vertexPath);
    if (vertex == 0) return false;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, fragmentPath);
    if (fragment == 0) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint built = glCreateProgram();
    glAttachShader(built, vertex);
    glAttachShader(built, fragment);
    glLinkProgram(built);
    // Once the program is linked, the stage objects are no longer needed and can be deleted
    // whether or not the link succeeded.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint status = 0;
    glGetProgramiv(built, GL_LINK_STATUS, &status);
    if (status) {
        // On any failure before this point, the previous program and its cached locations stay as
        // they were.
        if (program != 0) glDeleteProgram(program);
        program = built;
        uniformCache.clear();
        return true;
    }
    GLint length = 0;
    glGetProgramiv(built, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(size_t(length > 0 ? length : 0) + 1, '\0');
    glGetProgramInfoLog(built, length, nullptr, log.data());
    std::fprintf(stderr, "[shader] link failed (%s):\n%s\n", vertexPath.c_str(), log.data());
    glDeleteProgram(built);
    return false;
}

void Shader::Destroy() {
    if (program != 0) glDeleteProgram(program);
    program = 0;
    uniformCache.clear();
}

void Shader::Use() const { glUseProgram(program); }

int32_t Shader::UniformLocation(const char* name) {
    // Misses are cached too, including -1 for a uniform the program lacks, so each name is queried
    // once per program; GL ignores uniform calls at location -1.
    const auto found = uniformCache.find(name);
    if (found != uniformCache.end()) return found->second;
    const int32_t location = glGetUniformLocation(program, name);
    uniformCache.emplace(name, location);
    return location;
}

// These setters act on whatever program is bound, so Use must come first.
void Shader::SetMat4(const char* name, const float* value) {
    glUniformMatrix4fv(UniformLocation(name), 1, GL_FALSE, value);
}

void Shader::SetVec2(const char* name, const float* value) { glUniform2fv(UniformLocation(name), 1, value); }

void Shader::SetVec3(const char* name, const float* value) { glUniform3fv(UniformLocation(name), 1, value); }

void Shader::SetVec4(const char* name, const float* value) { glUniform4fv(UniformLocation(name), 1, value); }

void Shader::SetInt(const char* name, int32_t value) { glUniform1i(UniformLocation(name), value); }

void Shader::SetFloat(const char* name, float value) { glUniform1f(UniformLocation(name), value); }

void Shader::SetIntArray(const char* name, const int32_t* values, int32_t count) {
    // A count of zero or less sets nothing, so the uniform keeps its earlier contents.
    if (count <= 0) return;
    glUniform1iv(UniformLocation(name), count, values);
}

}  // namespace render
