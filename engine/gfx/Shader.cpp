/*
 * Turns shader text into passes of GLSL with tags and render state, and compiles a pass into a GL
 * program when it is first asked for. Parse does no GL work, so it needs no current device;
 * shaders are shared by name through a registry that gets the built-ins at its first use. Program
 * and ProgramOrZero both go through Compiled, which keeps one entry per pass and keyword set,
 * failed ones included. Entries belong to one GL context: Compiled drops them when the context
 * changes, and ReleaseGL deletes the programs when their own context is current.
 */
#include "engine/gfx/Shader.h"

#include "engine/core/Log.h"
#include "engine/gfx/BuiltinShaders.h"
#include "engine/gfx/GLContext.h"

#include <GLES3/gl3.h>
#include <fmt/format.h>

#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

namespace engine {
namespace {

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    // A blank string has to return here, since substr would throw when given npos as its start.
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Words of a directive line; "quoted text" is one word without its quotes.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Remembers that quotes were seen, so that "" still counts as a word although cur
            // stays empty. Quotes do not end a word: "LightMode"="UniversalForward" comes out as
            // the single word LightMode=UniversalForward, which the Tags directive relies on.
            any = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (any || !cur.empty())
                out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        cur += c;
    }
    // The last word has no blank after it, so the loop leaves it in cur.
    if (any || !cur.empty())
        out.push_back(cur);
    return out;
}

// Names match case-sensitively; origin and line serve the error message alone.
BlendFactor ParseFactor(const std::string& w, const std::string& origin, int line) {
    static const std::map<std::string, BlendFactor> table = {
        {"Zero", BlendFactor::Zero},
        {"One", BlendFactor::One},
        {"SrcAlpha", BlendFactor::SrcAlpha},
        {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
        {"DstColor", BlendFactor::DstColor},
        {"SrcColor", BlendFactor::SrcColor},
        {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
        {"DstAlpha", BlendFactor::DstAlpha},
        {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha}};
    auto it = table.find(w);
    if (it == table.end())
        throw ShaderError(fmt::format("shader {} line {}: unknown blend factor \"{}\"", origin, line, w));
    return it->second;
}

CompareFunc ParseCompare(const std::string& w, const std::string& origin, int line) {
    static const std::map<std::string, CompareFunc> table = {
        {"Always", CompareFunc::Always},     {"Less", CompareFunc::Less},
        {"LEqual", CompareFunc::LEqual},     {"Equal", CompareFunc::Equal},
        {"GEqual", CompareFunc::GEqual},     {"Greater", CompareFunc::Greater},
        {"NotEqual", CompareFunc::NotEqual}, {"Never", CompareFunc::Never}};
    auto it = table.find(w);
    if (it == table.end())
        throw ShaderError(fmt::format("shader {} line {}: unknown ZTest \"{}\"", origin, line, w));
    return it->second;
}

// Guards the map in Find and Register. EnsureBuiltins fills the map without it, so both call
// EnsureBuiltins before they take the lock.
std::mutex g_registryMutex;
std::map<std::string, std::shared_ptr<Shader>>& Registry() {
    static std::map<std::string, std::shared_ptr<Shader>> r;
    return r;
}

void EnsureBuiltins() {
    static std::once_flag once;
    // Other threads wait here until the first call has filled the map. If Parse throws, the flag
    // stays unset and the next call tries again.
    std::call_once(once, [] {
        for (const char* src : {builtin::kUIDefault, builtin::kSpritesDefault, builtin::kUnlitTexture,
                                builtin::kUnlitColor, builtin::kBlit, builtin::kError}) {
            auto s = Shader::Parse(src, "builtin");
            Registry()[s->Name()] = s;
        }
    });
}

// Strips a stage's own #version line (keeping the line count) and prefixes ours.
std::string StageSource(const std::string& body, int firstLine, bool fragment,
                        const std::set<std::string>& keywords) {
    std::string text = body;
    // The pattern stops before the newline, so an empty line stays where the directive was and the
    // lines below keep their numbers.
    const std::regex version(R"(^[ \t]*#version[^\n]*)");
    text = std::regex_replace(text, version, "", std::regex_constants::format_first_only);
    // GLSL ES wants #version before anything else, so the precision and the keyword defines have
    // to follow it.
    std::string out = "#version 300 es\n";
    if (fragment)
        out += "precision highp float;\nprecision highp int;\n";
    for (const auto& k : keywords)
        out += "#define " + k + " 1\n";
    out += fmt::format("#line {}\n", firstLine);
    return out + text;
}

// First line number the driver names in its log ("0:12(5): error: ..." or "ERROR: 0:12: ...").
int FirstErrorLine(const std::string& log) {
    std::smatch m;
    // The captured number is the one after the colon, 12 in both forms above. The form with a
    // bracketed column is searched for through the whole log first; 0 means neither form was
    // found.
    if (std::regex_search(log, m, std::regex(R"(\d+:(\d+)\(\d+\))")) ||
        std::regex_search(log, m, std::regex(R"(\d+:(\d+):)")))
        return std::stoi(m[1].str());
    return 0;
}

} // namespace

// Reads line by line as a small state machine. In Header, lines are directives for the newest
// pass; after #vertex or #fragment they are copied as GLSL until the other marker, or a line whose
// first word is Pass or Shader. Render state and tags therefore have to stand before the pass's
// stages. Bad text throws, so no half-read shader is returned.
std::shared_ptr<Shader> Shader::Parse(const std::string& text, const std::string& origin) {
    std::istringstream in(text);
    std::string raw;
    std::string name;
    std::vector<ShaderPass> passes;
    enum class Section { Header, Vertex, Fragment } section = Section::Header;
    int lineNo = 0;
    // Gives the pass that directives and stages apply to. A file that starts with state or #vertex
    // and has no Pass line gets one pass named "Default".
    auto current = [&]() -> ShaderPass& {
        if (passes.empty())
            passes.push_back(ShaderPass{"Default", {}, {}, {}, {}, 1, 1});
        return passes.back();
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trim(raw);
        if (line == "#vertex") {
            section = Section::Vertex;
            current().vertexLine = lineNo + 1;
            continue;
        }
        if (line == "#fragment") {
            section = Section::Fragment;
            current().fragmentLine = lineNo + 1;
            continue;
        }
        const auto words = Words(line);
        // These two words end a stage, so a GLSL line must not begin with either of them.
        const bool directive = !words.empty() && (words[0] == "Pass" || words[0] == "Shader");
        if (section != Section::Header && !directive) {
            std::string& dst = section == Section::Vertex ? current().vertexSource : current().fragmentSource;
            // The raw line is kept, blank lines and comments too, because dropping one would shift
            // the line numbers in compile errors.
            dst += raw;
            dst += '\n';
            continue;
        }
        section = Section::Header;
        if (words.empty() || line.rfind("//", 0) == 0)
            continue;
        const std::string& key = words[0];
        if (key == "Shader" && words.size() >= 2) {
            name = words[1];
        } else if (key == "Pass") {
            // The size is read before the new pass is added, so an unnamed first pass is "Pass0"
            // and an unnamed one after it "Pass1".
            passes.push_back(ShaderPass{
                words.size() >= 2 ? words[1] : fmt::format("Pass{}", passes.size()), {}, {}, {}, {}, 1, 1});
        } else if (key == "Tags") {
            for (size_t i = 1; i < words.size(); ++i) {
                // Splits at the first '=', so a value may contain more of them: a=b=c sets a to
                // "b=c". A tag given twice keeps the later value.
                const size_t eq = words[i].find('=');
                if (eq == std::string::npos)
                    throw ShaderError(fmt::format("shader {} line {}: tag \"{}\" is not name=value", origin,
                                                  lineNo, words[i]));
                current().tags[words[i].substr(0, eq)] = words[i].substr(eq + 1);
            }
        } else if (key == "Blend") {
            RenderState& s = current().state;
            if (words.size() == 2 && words[1] == "Off") {
                s.blend = false;
            } else if (words.size() == 3) {
                s.blend = true;
                s.src = ParseFactor(words[1], origin, lineNo);
                s.dst = ParseFactor(words[2], origin, lineNo);
            } else {
                throw ShaderError(
                    fmt::format("shader {} line {}: Blend needs Off or two factors", origin, lineNo));
            }
        } else if (key == "ZWrite" && words.size() == 2) {
            current().state.zWrite = words[1] == "On";
        } else if (key == "ZTest" && words.size() == 2) {
            current().state.zTest = ParseCompare(words[1], origin, lineNo);
        } else if (key == "Cull" && words.size() == 2) {
            const std::string& w = words[1];
            current().state.cull = w == "Off"     ? CullMode::Off
                                   : w == "Front" ? CullMode::Front
                                                  : CullMode::Back;
        } else {
            // Known directives with a missing argument also end here, such as a bare Shader or
            // ZTest.
            throw ShaderError(
                fmt::format("shader {} line {}: unknown directive \"{}\"", origin, lineNo, line));
        }
    }
    if (name.empty())
        throw ShaderError(fmt::format("shader {}: no Shader \"name\" line", origin));
    if (passes.empty())
        throw ShaderError(fmt::format("shader {} ({}): no pass", name, origin));
    // Catches a pass whose #vertex or #fragment never came, as its source is still empty.
    for (const auto& p : passes)
        if (Trim(p.vertexSource).empty() || Trim(p.fragmentSource).empty())
            throw ShaderError(fmt::format("shader {} ({}): pass {} needs a #vertex and a #fragment stage",
                                          name, origin, p.name));
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Shader> shader(new Shader(name));
    shader->m_origin = origin;
    shader->m_passes = std::move(passes);
    return shader;
}

// The path becomes the origin and so appears in parse and compile errors. An empty file gets past
// the open check and fails in Parse for want of a Shader line.
std::shared_ptr<Shader> Shader::LoadFromFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw ShaderError(fmt::format("shader {}: file not found", path));
    std::stringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), path);
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    EnsureBuiltins();
    std::lock_guard lock(g_registryMutex);
    auto it = Registry().find(name);
    // The pointer is copied while the lock is held, so the caller's shader stays alive even if
    // Register replaces the entry afterwards.
    return it == Registry().end() ? nullptr : it->second;
}

void Shader::Register(std::shared_ptr<Shader> shader) {
    // Must come before the insert: if the built-ins were filled in later, they would overwrite a
    // registered shader that has the name of one of them.
    EnsureBuiltins();
    if (!shader)
        return;
    std::lock_guard lock(g_registryMutex);
    // Replaces an earlier shader of the same name. std::move is just a cast here; the pointer is
    // emptied by the assignment, after Name() has been read.
    Registry()[shader->Name()] = std::move(shader);
}

Shader::~Shader() {
    ReleaseGL();
}

// The first match wins when several passes share a name.
int Shader::FindPass(const std::string& name) const {
    for (size_t i = 0; i < m_passes.size(); ++i)
        if (m_passes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int Shader::FindPassByTag(const std::string& tag, const std::string& value) const {
    for (size_t i = 0; i < m_passes.size(); ++i) {
        auto it = m_passes[i].tags.find(tag);
        if (it != m_passes[i].tags.end() && it->second == value)
            return static_cast<int>(i);
    }
    return -1;
}

std::string Shader::PassTag(int pass, const std::string& tag) const {
    if (pass < 0 || pass >= PassCount())
        return {};
    auto it = m_passes[static_cast<size_t>(pass)].tags.find(tag);
    return it == m_passes[static_cast<size_t>(pass)].tags.end() ? std::string{} : it->second;
}

ShaderProperties& Shader::Globals() {
    static ShaderProperties globals;
    return globals;
}

// Returns nullptr without a device, for a pass out of range, or for a pass that failed before; the
// first failure throws. The pointer leads into m_programs and stays valid until the entries are
// cleared by ReleaseGL or by a call under another context. Adding entries does not move it, as
// std::map nodes stay in place.
const Shader::CompiledProgram* Shader::Compiled(int pass, const std::set<std::string>& keywords) {
    const uint64_t context = gl::CurrentContextId();
    if (context == 0 || pass < 0 || pass >= PassCount())
        return nullptr;
    if (m_context != context) {
        // Deleting by these names could hit unrelated programs of the current context, so they are
        // just forgotten. Failed entries go too, and are tried again on the new device.
        m_programs.clear(); // names from another device
        m_context = context;
    }
    // The set is sorted, so the same keywords give the same key in whatever order they were added:
    // pass 0 with B and A is "0 A B".
    std::string key = std::to_string(pass);
    for (const auto& k : keywords)
        key += " " + k;
    auto it = m_programs.find(key);
    if (it != m_programs.end())
        return it->second.failed ? nullptr : &it->second;

    CompiledProgram& prog = m_programs[key];
    // Set before compiling, so that a throw below leaves the entry marked and later calls return
    // nullptr without compiling again. It is cleared once the uniforms are read.
    prog.failed = true;
    const ShaderPass& p = m_passes[static_cast<size_t>(pass)];
    auto compile = [&](GLenum type, const std::string& body, int firstLine, const char* stage) -> GLuint {
        const std::string src = StageSource(body, firstLine, type == GL_FRAGMENT_SHADER, keywords);
        GLuint s = glCreateShader(type);
        const char* ptr = src.c_str();
        glShaderSource(s, 1, &ptr, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (ok)
            return s;
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one byte, so the buffer is usable even when the driver reports a log length of
        // 0.
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        log = Trim(std::string(log.c_str()));
        throw ShaderError(fmt::format("shader {} ({}): pass \"{}\" {} stage, line {}: {}", Name(), m_origin,
                                      p.name, stage, FirstErrorLine(log), log));
    };
    GLuint vs = compile(GL_VERTEX_SHADER, p.vertexSource, p.vertexLine, "vertex");
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, p.fragmentSource, p.fragmentLine, "fragment");
    } catch (...) {
        // The vertex shader has no other owner yet and would leak if the fragment stage threw.
        glDeleteShader(vs);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL keeps attached shaders until their program is deleted, so after this the program alone
    // owns them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
        glGetProgramInfoLog(program, len, nullptr, log.data());
        glDeleteProgram(program);
        throw ShaderError(fmt::format("shader {} ({}): pass \"{}\" failed to link: {}", Name(), m_origin,
                                      p.name, Trim(std::string(log.c_str()))));
    }
    prog.program = program;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
        Uniform u;
        u.name.assign(buf, static_cast<size_t>(len));
        // GL reports an array by its first element: "_LightPos[0]" is stored as "_LightPos", to
        // match the names used in ShaderProperties, while size holds the element count.
        if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "[0]") == 0)
            u.name.resize(u.name.size() - 3);
        u.location = glGetUniformLocation(program, buf);
        u.type = type;
        u.size = size;
        // Every sampler gets its own unit: two sampler types on one unit fail the draw.
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE)
            u.textureUnit = unit++;
        prog.uniforms.push_back(u);
    }
    prog.failed = false;
    return &prog;
}

unsigned Shader::Program(int pass, const std::set<std::string>& keywords) {
    const CompiledProgram* p = Compiled(pass, keywords);
    return p ? p->program : 0;
}

unsigned Shader::ProgramOrZero(int pass, const std::set<std::string>& keywords) {
    try {
        return Program(pass, keywords);
    } catch (const ShaderError& e) {
        // The first call throws and is logged; later calls get nullptr from Compiled and return 0
        // quietly. The set outlives ReleaseGL, so the same message is not logged again when a
        // recompile fails.
        if (m_loggedErrors.insert(e.what()).second)
            Log::Error(e.what());
        return 0;
    }
}

void Shader::ReleaseGL() {
    // Program names mean something just in the context that made them. With another context
    // current, or none, they are forgotten without a delete.
    if (m_context != 0 && m_context == gl::CurrentContextId())
        for (auto& [key, prog] : m_programs)
            if (prog.program)
                glDeleteProgram(prog.program);
    m_programs.clear();
    m_context = 0;
}

void Shader::DestroySelf() {
    ReleaseGL();
    Object::DestroySelf();
}

} // namespace engine
