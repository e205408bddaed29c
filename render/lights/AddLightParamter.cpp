/*
 * Reads, limits and writes the map's light list as a volume parameter value. ReadJson checks a
 * document strictly, builds the lights in a local list and passes it to SetValue, which applies
 * the 50-light limit before storing. WriteJson turns the stored list back into the same member
 * names. The small helpers reject badly typed values with an error that carries the position of
 * the value in the list.
 */
#include "render/lights/AddLightParamter.h"

#include "render/framework/RendererSettings.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Takes the list by value, so resizing it leaves the caller's own copy alone. With 53 lights the
// last three are dropped and order is kept; exactly 50 pass without a warning.
std::vector<std::shared_ptr<AddLightsData>>
CutToArraySize(std::vector<std::shared_ptr<AddLightsData>> lights) {
    if (lights.size() > AddLightParamter::kMaxLights) {
        RendererSettings::ReadWarning(fmt::format("AddLightParams: {} lights, the first {} are kept",
                                                  lights.size(), AddLightParamter::kMaxLights));
        lights.resize(AddLightParamter::kMaxLights);
    }
    return lights;
}

// Checks the value as a double before narrowing it: 1e39 is finite as a double but above the float
// maximum of about 3.4e38, so it is refused rather than converted.
float Number(const nlohmann::json& v, const std::string& where) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) ||
        std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
        throw std::runtime_error(fmt::format("{}: expected a number", where));
    return v.get<float>();
}

// The length must match exactly, so callers can index the result without checking. A colour given
// as three numbers is an error, not a colour with a default alpha.
std::vector<float> Numbers(const nlohmann::json& v, size_t count, const std::string& where) {
    if (!v.is_array() || v.size() != count)
        throw std::runtime_error(fmt::format("{}: expected {} numbers", where, count));
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(Number(v[i], where));
    return out;
}

// Numbers are not accepted as flags: 0 and 1 throw here, unlike in the row form used by hot-fix
// code.
bool Flag(const nlohmann::json& v, const std::string& where) {
    if (!v.is_boolean())
        throw std::runtime_error(fmt::format("{}: expected true or false", where));
    return v.get<bool>();
}

} // namespace

AddLightParamter::AddLightParamter(std::vector<std::shared_ptr<AddLightsData>> value, bool overrideState)
    : VolumeParameterT(std::move(value), overrideState) {}

void AddLightParamter::SetValue(std::vector<std::shared_ptr<AddLightsData>> value) {
    m_value = CutToArraySize(std::move(value));
}

void AddLightParamter::ReadJson(const nlohmann::json& value) {
    if (!value.is_array())
        throw std::runtime_error("expected an array of lights");
    // Filled apart from m_value, so an error in a later light leaves the stored list as it was.
    std::vector<std::shared_ptr<AddLightsData>> lights;
    for (size_t i = 0; i < value.size(); ++i) {
        const auto& entry = value[i];
        const std::string at = fmt::format("[{}]", i);
        if (!entry.is_object())
            throw std::runtime_error(at + ": expected a light object");
        // Members absent from the document keep the record's defaults: UseLight is true, while the
        // range and colour are zero.
        auto light = std::make_shared<AddLightsData>();
        for (const auto& [key, v] : entry.items()) {
            const std::string where = at + "." + key;
            if (key == "Pos") {
                const auto p = Numbers(v, 3, where);
                light->Pos = {p[0], p[1], p[2]};
            } else if (key == "Range") {
                light->Range = Number(v, where);
            } else if (key == "Smoothness") {
                light->Smoothness = Number(v, where);
            } else if (key == "UseLightMap") {
                light->UseLightMap = Flag(v, where);
            } else if (key == "UseBGLightMap") {
                light->UseBGLightMap = Flag(v, where);
            } else if (key == "UseEnvironmentLight") {
                light->UseEnvironmentLight = Flag(v, where);
            } else if (key == "UseLight") {
                light->UseLight = Flag(v, where);
            } else if (key == "color") {
                const auto c = Numbers(v, 4, where);
                light->color = {c[0], c[1], c[2], c[3]};
            } else {
                // A misspelt key stops the read instead of silently leaving a default. The third
                // light with a key "Colour" reports "[2].Colour: unknown member of a light".
                throw std::runtime_error(where + ": unknown member of a light");
            }
        }
        lights.push_back(std::move(light));
    }
    SetValue(std::move(lights));
}

nlohmann::json AddLightParamter::WriteJson() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& l : m_value) {
        // Null entries have no document form and are left out, so later lights move up one index
        // when read back.
        if (!l)
            continue;
        out.push_back({{"Pos", {l->Pos.x, l->Pos.y, l->Pos.z}},
                       {"Range", l->Range},
                       {"Smoothness", l->Smoothness},
                       {"UseLightMap", l->UseLightMap},
                       {"UseBGLightMap", l->UseBGLightMap},
                       {"UseEnvironmentLight", l->UseEnvironmentLight},
                       {"UseLight", l->UseLight},
                       {"color", {l->color.r, l->color.g, l->color.b, l->color.a}}});
    }
    return out;
}
