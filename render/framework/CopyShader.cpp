/*
 * Assembles the text of a one-pass copy shader on first use, parses and registers it once, and
 * returns that same shader from then on.
 */
#include "render/framework/CopyShader.h"

#include "engine/gfx/BuiltinShaders.h"

#include <string>

namespace {
// The built-in blit's stages under the name and tag effects look it up by.
const std::string& CopySource() {
    // Being a static local, the text outlives every call, which keeps the pointer returned by
    // Source valid.
    static const std::string text = std::string(R"(Shader "Custom/CopyRT"
Pass "Copy"
Tags "LightMode"="SRPDefaultUnlit"
Blend Off
ZWrite Off
ZTest Always
Cull Off
)") + engine::builtin::kFullScreenVertex +
                                    engine::builtin::kCopyFragment;
    return text;
}
} // namespace

const char* CopyShader::Source() {
    return CopySource().c_str();
}

std::shared_ptr<engine::Shader> CopyShader::Get() {
    // The lambda runs on the first call only; if Parse throws, the static stays unset and the next
    // call tries again.
    static std::shared_ptr<engine::Shader> shader = [] {
        auto parsed = engine::Shader::Parse(CopySource(), "CopyShader.cpp");
        engine::Shader::Register(parsed);
        return parsed;
    }();
    return shader;
}
