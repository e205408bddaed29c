// Volume: a scene component that contributes a profile of volume components to the
// blended stack. A global volume applies everywhere with its weight; a local volume
// applies where the blend position lies inside the 2D collider on its object, fading
// out over blendDistance outside it. Volumes blend in ascending priority, so the
// highest priority is applied last and wins at full weight.
//
//   auto* v = go->AddComponent<engine::Volume>();
//   v->profile = std::make_shared<engine::VolumeProfile>();
//   v->profile->Add<TempVolume>()->Enable->SetValue(true);   // override flag set by Add
#pragma once

#include "engine/core/Component.h"
#include "engine/pipeline/VolumeComponent.h"

#include <memory>
#include <vector>

namespace engine {

class VolumeProfile {
public:
    // Adds a component of type T with every override flag set as given.
    template <class T> T* Add(bool overrides = true) {
        auto component = std::make_unique<T>();
        component->SetAllOverridesTo(overrides);
        T* raw = component.get();
        components.push_back(std::move(component));
        return raw;
    }
    template <class T> T* Get() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    // [{"type":"TempVolume","active":true,"parameters":{"Enable":{"override":true,"value":true}}}]
    // A parameter left out keeps its default with its override flag off. Throws
    // std::runtime_error naming the entry and member that are wrong.
    static std::shared_ptr<VolumeProfile> FromJson(const nlohmann::ordered_json& components);
    nlohmann::ordered_json ToJson() const;

    std::vector<std::unique_ptr<VolumeComponent>> components;
};

class Volume : public Behaviour {
public:
    Volume();
    ~Volume() override;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldArchive& archive) override;

    // 0 when the position is inside, else the distance to the collider's bounds;
    // a local volume without a collider never applies (returns a negative value).
    float DistanceTo(Vector3 position) const;

    bool isGlobal = true;
    float weight = 1;
    float priority = 0;
    float blendDistance = 0;
    std::shared_ptr<VolumeProfile> profile;
};

// Registers Volume with the scene documents' component types. Safe to call again.
void RegisterPipelineComponents();

} // namespace engine
