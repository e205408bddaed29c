// The copy shader: one pass that writes its _MainTex unchanged. Effects that copy
// through a material (a copy material such as CopyRTMat) build it from this shader.
//
//   auto copyMat = std::make_shared<engine::Material>(CopyShader::Get());
#pragma once

#include "engine/gfx/Shader.h"

#include <memory>

class CopyShader {
public:
    static constexpr const char* kName = "Custom/CopyRT";
    // Parsed once and registered, so Shader::Find(kName) finds it too.
    static std::shared_ptr<engine::Shader> Get();
    static const char* Source();
};
