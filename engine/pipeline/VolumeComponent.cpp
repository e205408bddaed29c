#include "engine/pipeline/VolumeComponent.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {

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

const std::string& VolumeComponent::TypeName() const {
    static const std::string unknown;
    const auto* entry = VolumeComponentRegistry::Find(typeid(*this));
    return entry ? entry->name : unknown;
}

namespace {
std::vector<VolumeComponentRegistry::Entry>& Table() {
    static std::vector<VolumeComponentRegistry::Entry> entries;
    return entries;
}
} // namespace

void VolumeComponentRegistry::Register(const std::string& name, std::type_index type, Factory factory) {
    if (Find(type))
        return;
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

std::string VolumeValueText(bool v) {
    return v ? "true" : "false";
}
std::string VolumeValueText(int32_t v) {
    return std::to_string(v);
}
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
std::string VolumeValueText(const Object* v) {
    return v ? "texture" : "none";
}

} // namespace engine
