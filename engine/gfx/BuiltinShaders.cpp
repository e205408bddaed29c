/*
 * Holds the built-in shaders as constant text, each made of a header with pass state, a vertex
 * stage and a fragment stage. Stages used more than once are written once as character arrays and
 * glued into whole shaders at compile time by Join. The exported pointers refer to arrays with
 * static storage, so they stay valid for the whole run and nobody frees them. Position, uv and
 * colour keep attribute locations 0, 1 and 2 in every vertex stage that takes them.
 */
#include "engine/gfx/BuiltinShaders.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace engine::builtin {

namespace {

// Joins string literals at compile time, so that every built-in below stays one constant
// text while the stages it shares are written once.
template <size_t... N> constexpr auto Join(const char (&... parts)[N]) {
    // Each N includes the literal's closing zero, so one is taken off per part and a single one
    // added back: "ab" and "c" give (3 + 2) - 2 + 1 = 4 characters. The zero-filled array supplies
    // that last terminator, which lets data() serve as a C string.
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    size_t at = 0;
    ((std::copy_n(parts, N - 1, out.begin() + at), at += N - 1), ...);
    return out;
}

// Join puts nothing between parts, so a stage must end with a newline; otherwise the next
// "#fragment" would not start its own line.
constexpr char kUIVertexText[] = R"(#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 _MatrixVP;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_world;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_world = a_position.xy;
    gl_Position = _MatrixVP * vec4(a_position, 1.0);
}
)";

constexpr char kObjectVertexText[] = R"(#vertex
layout(location = 0) in vec3 a_position;
uniform mat4 _MatrixMVP;
void main() {
    gl_Position = _MatrixMVP * vec4(a_position, 1.0);
}
)";

constexpr char kFullScreenVertexText[] = R"(#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
)";

constexpr char kCopyFragmentText[] = R"(#fragment
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv);
}
)";

} // namespace

// A const pointer at namespace scope is private to its source file by default; the extern
// declarations in the included header are what let other files link to these.
const char* const kUIVertex = kUIVertexText;
const char* const kObjectVertex = kObjectVertexText;
const char* const kFullScreenVertex = kFullScreenVertexText;
const char* const kCopyFragment = kCopyFragmentText;

// UI: vertex colour times texture, clipped to the panel rectangle with soft edges
// (_ClipRect: x0, y0, x1, y1 in world units; _ClipSoft: softness; zero = no clip).
// Alpha is composed "over" (a + d(1 - a)): a frame cleared opaque stays opaque, so the
// picture read back (headless, screenshots) is the one the window shows.
constexpr auto kUIDefaultText = Join(R"(Shader "UI/Default"
Pass "Default"
Tags "Queue"="Transparent"
Blend SrcAlpha OneMinusSrcAlpha, One OneMinusSrcAlpha
ZWrite Off
ZTest Always
Cull Off
)",
                                     kUIVertexText, R"(#fragment
uniform sampler2D _MainTex;
uniform vec4 _ClipRect;
uniform vec4 _ClipSoft;
in vec2 v_uv;
in vec4 v_color;
in vec2 v_world;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color;
    if (_ClipRect.z > _ClipRect.x) {
        vec2 lo = (v_world - _ClipRect.xy) / max(_ClipSoft.xy, vec2(1e-6));
        vec2 hi = (_ClipRect.zw - v_world) / max(_ClipSoft.xy, vec2(1e-6));
        float f = clamp(min(min(lo.x, lo.y), min(hi.x, hi.y)), 0.0, 1.0);
        c.a *= f;
    }
    fragColor = c;
}
)");
// Clip example for the fragment stage: with x from 0 to 100 and softness 10, x = 5 gives a factor
// of 0.5, x = 50 gives 5 and is clamped to 1, and x = -1 is negative and becomes 0. The 1e-6 floor
// turns zero softness into a hard edge without dividing by zero.
const char* const kUIDefault = kUIDefaultText.data();

// Written out whole because no shared vertex stage combines _MatrixMVP with uv and colour.
// Texture, vertex colour and _Color are multiplied, so white in any one of them leaves the others
// unchanged.
const char* const kSpritesDefault = R"(Shader "Sprites/Default"
Pass "Default"
Tags "Queue"="Transparent" "LightMode"="SRPDefaultUnlit"
Blend SrcAlpha OneMinusSrcAlpha
ZWrite Off
Cull Off
#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 _MatrixMVP;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = _MatrixMVP * vec4(a_position, 1.0);
}
#fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * v_color * _Color;
}
)";

const char* const kUnlitTexture = R"(Shader "Unlit/Texture"
Pass "Forward"
Tags "Queue"="Geometry" "LightMode"="UniversalForward"
#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
uniform mat4 _MatrixMVP;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = _MatrixMVP * vec4(a_position, 1.0);
}
#fragment
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv) * _Color;
}
)";

constexpr auto kUnlitColorText = Join(R"(Shader "Unlit/Color"
Pass "Forward"
Tags "Queue"="Geometry" "LightMode"="UniversalForward"
)",
                                      kObjectVertexText, R"(#fragment
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    fragColor = _Color;
}
)");
const char* const kUnlitColor = kUnlitColorText.data();

// Full-screen copy: draws a triangle covering the target, sampling _MainTex.
constexpr auto kBlitText = Join(R"(Shader "Hidden/Blit"
Pass "Copy"
ZWrite Off
ZTest Always
Cull Off
)",
                                kFullScreenVertexText, kCopyFragmentText);
// Depth is neither tested nor written, so the copy lands whatever the target's depth buffer holds.
const char* const kBlit = kBlitText.data();

constexpr auto kErrorText = Join(R"(Shader "Hidden/Error"
Pass "Error"
Cull Off
)",
                                 kObjectVertexText, R"(#fragment
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
)");
// Plain magenta that needs no texture or colour uniform, so it can be drawn with nothing but
// positions and a matrix. Culling is off so that back faces show too.
const char* const kError = kErrorText.data();

} // namespace engine::builtin
