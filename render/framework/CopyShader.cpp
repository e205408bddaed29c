#include "render/framework/CopyShader.h"

namespace {
const char* const kCopySource = R"(Shader "Custom/CopyRT"
Pass "Copy"
Tags "LightMode"="SRPDefaultUnlit"
Blend Off
ZWrite Off
ZTest Always
Cull Off
#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);
}
#fragment
uniform sampler2D _MainTex;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, v_uv);
}
)";
} // namespace

const char* CopyShader::Source() {
    return kCopySource;
}

std::shared_ptr<engine::Shader> CopyShader::Get() {
    static std::shared_ptr<engine::Shader> shader = [] {
        auto parsed = engine::Shader::Parse(kCopySource, "CopyShader.cpp");
        engine::Shader::Register(parsed);
        return parsed;
    }();
    return shader;
}
