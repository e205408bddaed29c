/*
 * Implements the parts of volume components and parameters that need no template: lookup by name,
 * the shared table of component types, and the conversions of values to text, from JSON and to
 * JSON. VolumeParameterT picks among the conversion overloads by its value type, so a new value
 * type needs one of each kind. The table is filled through Register; VolumeProfile::FromJson
 * searches it by name and TypeName by type.
 */
#include "engine/pipeline/VolumeComponent.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

// Returns a borrowed pointer that the component keeps alive. If a name was added twice, the first
// parameter is found.
VolumeParameter* VolumeComponent::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name)
            return m_parameters[i].get();
    return nullptr;
}

void VolumeComponent::SetAllOverridesTo(bool state) {
    for (auto& p : m_parameters)
        p->overrideState = state;
}

// typeid on the object gives its most derived type, so this works through a base reference. An
// unregistered type yields an empty string, static so that the returned reference stays valid.
const std::string& VolumeComponent::TypeName() const {
    static const std::string unknown;
    const auto* entry = VolumeComponentRegistry::Find(typeid(*this));
    return entry ? entry->name : unknown;
}

namespace {
// Built on first use, so a type can register during static initialisation without depending on the
// order of source files.
std::vector<VolumeComponentRegistry::Entry>& Table() {
    static std::vector<VolumeComponentRegistry::Entry> entries;
    return entries;
}
} // namespace

void VolumeComponentRegistry::Register(const std::string& name, std::type_index type, Factory factory) {
    // Only the type is checked: two types under one name both stay, and the lookup by name finds
    // the earlier one.
    if (Find(type))
        return;
    // Growing the vector can move its entries, so a pointer from Find must not be kept across a
    // later registration.
    Table().push_back({name, type, std::move(factory)});
}

const std::vector<VolumeComponentRegistry::Entry>& VolumeComponentRegistry::Entries() {
    return Table();
}

const VolumeComponentRegistry::Entry* VolumeComponentRegistry::Find(std::type_index type) {
    for (auto& e : Table())
        if (e.type == type)
            return &e;
    return nullptr;
}

const VolumeComponentRegistry::Entry* VolumeComponentRegistry::Find(std::string_view name) {
    for (auto& e : Table())
        if (e.name == name)
            return &e;
    return nullptr;
}

std::string VolumeListText(size_t size) {
    return fmt::format("[{} entries]", size);
}
std::string VolumeValueText(bool v) {
    return v ? "true" : "false";
}
std::string VolumeValueText(int32_t v) {
    return std::to_string(v);
}
// Layer sets read best as hex: 5 becomes 0x00000005.
std::string VolumeValueText(uint32_t v) {
    return fmt::format("0x{:08X}", v);
}
std::string VolumeValueText(float v) {
    return fmt::format("{}", v);
}
std::string VolumeValueText(Vector2 v) {
    return fmt::format("({}, {})", v.x, v.y);
}
std::string VolumeValueText(Vector3 v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}
std::string VolumeValueText(Vector4 v) {
    return fmt::format("({}, {}, {}, {})", v.x, v.y, v.z, v.w);
}
std::string VolumeValueText(Color v) {
    return fmt::format("({}, {}, {}, {})", v.r, v.g, v.b, v.a);
}
std::string VolumeValueText(const std::shared_ptr<Texture>& v) {
    return v ? "texture" : "none";
}

} // namespace engine

namespace engine {

namespace {
// Insists on exactly n elements, so callers can index the result up to n - 1 without a check of
// their own. Whole numbers are accepted as well as fractions.
std::vector<float> Floats(const nlohmann::json& j, size_t n) {
    if (!j.is_array() || j.size() != n)
        throw std::runtime_error(fmt::format("expected an array of {} numbers", n));
    std::vector<float> out;
    for (const auto& e : j) {
        if (!e.is_number())
            throw std::runtime_error(fmt::format("expected an array of {} numbers", n));
        out.push_back(e.get<float>());
    }
    return out;
}
} // namespace

void VolumeValueFromJson(const nlohmann::json& j, bool& v) {
    if (!j.is_boolean())
        throw std::runtime_error("expected true or false");
    v = j.get<bool>();
}
void VolumeValueFromJson(const nlohmann::json& j, int32_t& v) {
    // A number written with a fraction part, even 1.0, is a float to the JSON library and is
    // refused.
    if (!j.is_number_integer())
        throw std::runtime_error("expected an integer");
    v = j.get<int32_t>();
}
void VolumeValueFromJson(const nlohmann::json& j, uint32_t& v) {
    if (!j.is_number_integer())
        throw std::runtime_error("expected an integer layer mask");
    // Going through int64_t lets all layers be written as -1 or as 4294967295; both end up as
    // 0xFFFFFFFF.
    v = static_cast<uint32_t>(j.get<int64_t>());
}
void VolumeValueFromJson(const nlohmann::json& j, float& v) {
    if (!j.is_number())
        throw std::runtime_error("expected a number");
    v = j.get<float>();
}
void VolumeValueFromJson(const nlohmann::json& j, Vector2& v) {
    const auto f = Floats(j, 2);
    v = {f[0], f[1]};
}
void VolumeValueFromJson(const nlohmann::json& j, Vector3& v) {
    const auto f = Floats(j, 3);
    v = {f[0], f[1], f[2]};
}
void VolumeValueFromJson(const nlohmann::json& j, Vector4& v) {
    const auto f = Floats(j, 4);
    v = {f[0], f[1], f[2], f[3]};
}
void VolumeValueFromJson(const nlohmann::json& j, Color& v) {
    const auto f = Floats(j, 4);
    v = {f[0], f[1], f[2], f[3]};
}
// Null, the value written for every texture, is accepted and clears the reference. Anything else
// ends in VolumeValueNotReadable, which throws and does not return.
void VolumeValueFromJson(const nlohmann::json& j, std::shared_ptr<Texture>& v) {
    if (!j.is_null())
        VolumeValueNotReadable();
    v = nullptr;
}
void VolumeValueNotReadable() {
    throw std::runtime_error("this parameter is set by code, not by documents");
}

nlohmann::json VolumeValueToJson(bool v) {
    return v;
}
nlohmann::json VolumeValueToJson(int32_t v) {
    return v;
}
nlohmann::json VolumeValueToJson(uint32_t v) {
    return v;
}
nlohmann::json VolumeValueToJson(float v) {
    return v;
}
// A braced list of plain numbers becomes a JSON array, the form that Floats reads back.
nlohmann::json VolumeValueToJson(Vector2 v) {
    return {v.x, v.y};
}
nlohmann::json VolumeValueToJson(Vector3 v) {
    return {v.x, v.y, v.z};
}
nlohmann::json VolumeValueToJson(Vector4 v) {
    return {v.x, v.y, v.z, v.w};
}
nlohmann::json VolumeValueToJson(Color v) {
    return {v.r, v.g, v.b, v.a};
}
nlohmann::json VolumeValueToJson(const std::shared_ptr<Texture>&) {
    return nullptr;
}
// The size is ignored: a list of 3 records is written as [], the only array the list reader
// accepts, and reading it clears the list.
nlohmann::json VolumeListToJson(size_t) {
    return nlohmann::json::array();
}

} // namespace engine
