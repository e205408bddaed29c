/*
 * Turns an address into a shader and the shader into materials. LoadShader looks in the cache,
 * then in one of three sources, converts an asset to shader text through FromAsset, tries to
 * compile it, and caches it only when all of that worked. Create puts a new material on the
 * result, and CreateOrLog adds the logging. The cache and the bundle lookup are shared by the
 * whole process and have no lock here.
 */
#include "render/framework/EffectMaterials.h"

#include "engine/content/ContentAssets.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/gfx/GLContext.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>

namespace {

constexpr std::string_view kResourcesPrefix = "resources://";

// Empty until SetBundleLookup is called, so callers must test it before calling it.
EffectMaterials::BundleLookup& Lookup() {
    static EffectMaterials::BundleLookup lookup;
    return lookup;
}

std::map<std::string, std::shared_ptr<engine::Shader>>& Cache() {
    static std::map<std::string, std::shared_ptr<engine::Shader>> cache;
    return cache;
}

// These keys become lines of their own in the shader text; other keys go into the Tags line.
bool IsStateTag(const std::string& key) {
    return key == "Blend" || key == "ZWrite" || key == "ZTest" || key == "Cull";
}

// Each line break becomes one space and trailing spaces are dropped, so "a\nb\n" gives "a b".
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

// Does not touch the cache: addresses loaded before keep their shader until ClearCache.
void EffectMaterials::SetBundleLookup(BundleLookup lookup) {
    Lookup() = std::move(lookup);
}

void EffectMaterials::ClearCache() {
    Cache().clear();
}

std::shared_ptr<engine::Shader> EffectMaterials::FromAsset(const engine::ShaderAsset& asset,
                                                           const std::string& origin) {
    std::string text = fmt::format("Shader \"{}\"\n", asset.ShaderName());
    for (const auto& pass : asset.Passes()) {
        text += fmt::format("Pass \"{}\"\n", pass.name);
        std::string tags;
        // State keys are written at once while other tags are collected for a single line.
        // ZTest=Always and LightMode=X give the line ZTest Always, then Tags "LightMode"="X".
        for (const auto& [key, value] : pass.tags) {
            if (IsStateTag(key))
                text += key + " " + value + "\n";
            else
                tags += fmt::format(" \"{}\"=\"{}\"", key, value);
        }
        if (!tags.empty())
            text += "Tags" + tags + "\n";
        text += "#vertex\n" + pass.vertex + "\n#fragment\n" + pass.fragment + "\n";
    }
    auto shader = engine::Shader::Parse(text, origin);
    engine::Shader::Register(shader);
    return shader;
}

std::string EffectMaterials::CompileProblem(engine::Shader& shader) {
    // Without a current context no pass is tried, so an empty result then means unchecked, not
    // compiled.
    if (engine::gl::CurrentContextId() == 0)
        return {};
    for (int pass = 0; pass < shader.PassCount(); ++pass) {
        try {
            // Called for its compile step; the result is not needed.
            shader.Program(pass);
        } catch (const engine::ShaderError& e) {
            return OneLine(e.what());
        }
    }
    return {};
}

std::shared_ptr<engine::Shader> EffectMaterials::LoadShader(const std::string& address,
                                                            std::string* problem) {
    // Writes the problem only on failure and accepts a null pointer; on success the caller's
    // string is left as it was.
    auto fail = [&](std::string text) -> std::shared_ptr<engine::Shader> {
        if (problem)
            *problem = OneLine(std::move(text));
        return nullptr;
    };
    if (address.empty())
        return fail("no shader address");
    // Failures are not stored, so a failing address is tried afresh on the next call.
    if (auto it = Cache().find(address); it != Cache().end())
        return it->second;

    std::shared_ptr<engine::Shader> shader;
    try {
        if (address.rfind(kResourcesPrefix, 0) == 0) {
            const std::string path = address.substr(kResourcesPrefix.size());
            std::error_code ec;
            // The error_code overload returns false on a file system error instead of throwing,
            // which matters because the catch below takes only ShaderError.
            if (!std::filesystem::is_regular_file(engine::Resources::Root() + "/" + path + ".shader", ec))
                return fail(fmt::format("shader asset \"{}\" not found", address));
            const auto* asset = engine::Resources::Load<engine::ShaderAsset>(path);
            if (!asset)
                return fail(fmt::format("shader asset \"{}\" not found", address));
            shader = FromAsset(*asset, address);
        } else if (const engine::ShaderAsset* asset = Lookup() ? Lookup()(address) : nullptr) {
            shader = FromAsset(*asset, address);
        } else if (auto known = engine::Shader::Find(address)) {
            shader = known;
        } else {
            return fail(fmt::format("shader asset \"{}\" not found", address));
        }
    } catch (const engine::ShaderError& e) {
        return fail(e.what());
    }
    if (std::string compile = CompileProblem(*shader); !compile.empty())
        return fail(compile);
    Cache()[address] = shader;
    return shader;
}

std::shared_ptr<engine::Material> EffectMaterials::Create(const std::string& address, std::string* problem) {
    auto shader = LoadShader(address, problem);
    if (!shader)
        return nullptr;
    // Each call makes a separate material, while the shader beneath is shared through the cache.
    return std::make_shared<engine::Material>(shader, address);
}

// Still returns null after logging, so the caller has to handle a missing material.
std::shared_ptr<engine::Material> EffectMaterials::CreateOrLog(const std::string& address) {
    std::string problem;
    auto material = Create(address, &problem);
    if (!material)
        engine::Log::Error(problem);
    return material;
}
