// VolumeComponent: the parameters of one effect plus its active test. Derived types
// declare each parameter once, with its name, default and range:
//
//   class TempVolume : public engine::VolumeComponent {
//   public:
//       std::shared_ptr<engine::BoolParameter> Enable = Add<engine::BoolParameter>("Enable", false);
//       bool IsActive() const override { return Enable->Value(); }
//   };
//   engine::VolumeComponentRegistry::Register<TempVolume>("TempVolume");
//
// The component remembers the parameter objects it was built with; blending writes into
// those. A caller that assigns a new parameter object to a field of the blended stack's
// component takes that field out of blending: from then on the effect reads the
// caller's value. Plain (non-parameter) fields are never blended.
#pragma once

#include "engine/pipeline/VolumeParameter.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class VolumeComponent {
public:
    VolumeComponent() = default;
    virtual ~VolumeComponent() = default;
    VolumeComponent(const VolumeComponent&) = delete;
    VolumeComponent& operator=(const VolumeComponent&) = delete;

    // Whether the effect should run; most components answer with their Enable value.
    virtual bool IsActive() const { return true; }
    // None of the effects supports tile-based deferred rendering.
    virtual bool IsTileCompatible() const { return false; }

    // The parameter objects the component was built with, in declaration order.
    const std::vector<std::shared_ptr<VolumeParameter>>& Parameters() const { return m_parameters; }
    const std::vector<std::string>& ParameterNames() const { return m_names; }
    // The parameter built under this name, or nullptr.
    VolumeParameter* FindParameter(std::string_view name) const;
    // Sets every override flag (profiles built by code use this).
    void SetAllOverridesTo(bool state);

    // The registered name of the component's type.
    const std::string& TypeName() const;

    // Inactive components of a profile take no part in blending.
    bool active = true;

protected:
    template <class P, class... Args> std::shared_ptr<P> Add(std::string name, Args&&... args) {
        auto parameter = std::make_shared<P>(std::forward<Args>(args)...);
        m_parameters.push_back(parameter);
        m_names.push_back(std::move(name));
        return parameter;
    }

private:
    std::vector<std::shared_ptr<VolumeParameter>> m_parameters;
    std::vector<std::string> m_names;
};

// Component types known to the volume system; the blended stack holds one of each.
class VolumeComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<VolumeComponent>()>;
    struct Entry {
        std::string name;
        std::type_index type;
        Factory factory;
    };

    template <class T> static void Register(const std::string& name) {
        Register(name, typeid(T), [] { return std::make_unique<T>(); });
    }
    // Registering a type again keeps the first entry.
    static void Register(const std::string& name, std::type_index type, Factory factory);
    static const std::vector<Entry>& Entries();
    static const Entry* Find(std::type_index type);
    static const Entry* Find(std::string_view name);
};

} // namespace engine
