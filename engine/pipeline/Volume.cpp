/*
 * Ties volumes to the VolumeManager and to scene documents. Enabling a volume registers its
 * pointer, and disabling or destroying it takes the pointer out again. Fields carries the profile
 * as a JSON array, which FromJson and ToJson turn into components and back with the help of
 * VolumeComponentRegistry. DistanceTo supplies the distance from which the manager works out a
 * local volume's fade.
 */
#include "engine/pipeline/Volume.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Physics2D.h"
#include "engine/pipeline/VolumeManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

void RegisterPipelineComponents() {
    if (!ComponentRegistry::IsRegistered("Volume"))
        ComponentRegistry::Register<Volume>("Volume");
}

Volume::Volume() = default;

// The manager keeps raw pointers, so this one has to go before the object does; removing it again
// after OnDisable has no effect.
Volume::~Volume() {
    VolumeManager::Instance().Unregister(this);
}

void Volume::OnEnable() {
    VolumeManager::Instance().Register(this);
}

void Volume::OnDisable() {
    VolumeManager::Instance().Unregister(this);
}

void Volume::Fields(FieldArchive& archive) {
    Behaviour::Fields(archive);
    archive.Field("isGlobal", isGlobal);
    archive.Field("weight", weight);
    archive.Field("priority", priority);
    archive.Field("blendDistance", blendDistance);
    nlohmann::ordered_json doc;
    if (!archive.IsReading() && profile)
        doc = profile->ToJson();
    archive.Field("profile", doc);
    // A null document leaves the current profile in place when reading.
    if (!archive.IsReading() || doc.is_null())
        return;
    // The new profile is complete before it is assigned, so a failure keeps the old one. The
    // prefix extends the path in the message, as in profile: [0]: unknown volume component "X".
    try {
        profile = VolumeProfile::FromJson(doc);
    } catch (const std::exception& e) {
        throw DocumentError(fmt::format("profile: {}", e.what()));
    }
}

std::shared_ptr<VolumeProfile> VolumeProfile::FromJson(const nlohmann::ordered_json& components) {
    if (!components.is_array())
        throw std::runtime_error("expected an array of volume components");
    auto profile = std::make_shared<VolumeProfile>();
    for (size_t i = 0; i < components.size(); ++i) {
        const auto& entry = components[i];
        const std::string where = fmt::format("[{}]", i);
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            throw std::runtime_error(fmt::format("{}: expected an object with a \"type\" text", where));
        const std::string type = entry["type"].get<std::string>();
        const auto* registered = VolumeComponentRegistry::Find(type);
        if (!registered)
            throw std::runtime_error(fmt::format("{}: unknown volume component \"{}\"", where, type));
        auto component = registered->factory();
        // A value that is not a boolean counts as false; without the key the component keeps the
        // state its factory gave it.
        if (entry.contains("active"))
            component->active = entry["active"].is_boolean() && entry["active"].get<bool>();
        if (entry.contains("parameters")) {
            const auto& params = entry["parameters"];
            if (!params.is_object())
                throw std::runtime_error(fmt::format("{}.parameters: expected an object", where));
            for (const auto& [name, value] : params.items()) {
                VolumeParameter* p = component->FindParameter(name);
                if (!p)
                    throw std::runtime_error(
                        fmt::format("{}.parameters.{}: {} has no such parameter", where, name, type));
                try {
                    if (!value.is_object())
                        throw std::runtime_error("expected {\"override\": ..., \"value\": ...}");
                    // A listed parameter overrides unless it says otherwise, so {"value": 0.5}
                    // alone turns the flag on.
                    p->overrideState = value.value("override", true);
                    // The detour through text converts ordered_json to the plain json that
                    // ReadJson takes. ReadJson assigns through SetValue, so a clamped parameter
                    // with range 0 to 1 turns 1.7 into 1.
                    if (value.contains("value"))
                        p->ReadJson(nlohmann::json::parse(value["value"].dump()));
                } catch (const std::exception& e) {
                    throw std::runtime_error(fmt::format("{}.parameters.{}: {}", where, name, e.what()));
                }
            }
        }
        profile->components.push_back(std::move(component));
    }
    return profile;
}

nlohmann::ordered_json VolumeProfile::ToJson() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& c : components) {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        const auto& names = c->ParameterNames();
        // Names and parameters share an index because Add appends to both lists. These are the
        // objects the component was built with, so one assigned to a field later is not written.
        for (size_t i = 0; i < names.size(); ++i)
            params[names[i]] = {
                {"override", c->Parameters()[i]->overrideState},
                {"value", nlohmann::ordered_json::parse(c->Parameters()[i]->WriteJson().dump())}};
        out.push_back({{"type", c->TypeName()}, {"active", c->active}, {"parameters", params}});
    }
    return out;
}

float Volume::DistanceTo(Vector3 position) const {
    const auto* collider = gameObject() ? gameObject()->GetComponent<Collider2D>() : nullptr;
    if (!collider || !collider->IsActiveAndEnabled())
        return -1;
    const Rect r = collider->WorldBounds();
    // The middle 0 covers positions between the edges: with edges 2 and 5, x = 7 gives max(-5, 0,
    // 2) = 2, and x = 3 gives 0.
    const float dx = std::max({r.xMin() - position.x, 0.0f, position.x - r.xMax()});
    const float dy = std::max({r.yMin() - position.y, 0.0f, position.y - r.yMax()});
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace engine
