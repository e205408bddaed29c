// VolumeMembers: the members of volume components that hot-fix code reaches by name
// (hotfix/EffectBindings.cpp serves them to the host API assembly). Every parameter a
// component was built with is reachable by its name without a table; a family lists
// only what is not a parameter, or a parameter field that code may replace:
//
//   VolumeMembers::Register<MapAddLightsVolume>("MapAddLightsVolume", {
//       VolumeMembers::Field("MapSize", &MapAddLightsVolume::MapSize),
//       VolumeMembers::Field("IsChangeMap", &MapAddLightsVolume::IsChangeMap),
//   });
//
// Values travel as one of a few kinds; vectors and colours as four floats, record
// lists (such as a light list) as rows of up to 16 floats the family packs and unpacks.
#pragma once

#include "engine/core/Math.h"
#include "engine/pipeline/VolumeComponent.h"
#include "engine/pipeline/VolumeParameter.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

using VolumeRecord = std::array<float, 16>;
using VolumeValue = std::variant<bool, int32_t, float, engine::Vector4>;

enum class VolumeValueKind { Bool, Int, Float, Vector, Records, None };

struct VolumeMember {
    std::string name;
    VolumeValueKind kind = VolumeValueKind::None;
    // Plain values: read and write on a component of the member's type.
    std::function<VolumeValue(engine::VolumeComponent&)> get;
    std::function<void(engine::VolumeComponent&, const VolumeValue&)> set;
    // Parameter members: the parameter object (its override flag and value).
    std::function<engine::VolumeParameter*(engine::VolumeComponent&)> parameter;
    // Record lists.
    std::function<std::vector<VolumeRecord>(engine::VolumeComponent&)> getRecords;
    std::function<void(engine::VolumeComponent&, const std::vector<VolumeRecord>&)> setRecords;
};

class VolumeMembers {
public:
    template <class C> static void Register(const std::string& component, std::vector<VolumeMember> members) {
        Register(component, std::move(members), 0);
    }
    static void Register(const std::string& component, std::vector<VolumeMember> members, int);

    // The member of the component type: from its table, else the parameter of that name.
    // kind None when there is neither.
    static VolumeMember Find(std::string_view component, std::string_view member,
                             const engine::VolumeComponent& instance);

    // The value kind of a parameter object (None for textures and lists).
    static VolumeValueKind KindOf(const engine::VolumeParameter& p);
    static VolumeValue Get(const engine::VolumeParameter& p);
    // Assigns through the parameter (clamped parameters clamp).
    static void Set(engine::VolumeParameter& p, const VolumeValue& v);

    // A plain field of the component.
    template <class C, class T> static VolumeMember Field(const char* name, T C::*field) {
        VolumeMember m;
        m.name = name;
        m.kind = KindFor<T>();
        m.get = [field](engine::VolumeComponent& c) { return ToValue(static_cast<C&>(c).*field); };
        m.set = [field](engine::VolumeComponent& c, const VolumeValue& v) {
            FromValue(v, static_cast<C&>(c).*field);
        };
        return m;
    }
    // A parameter field: reached through the field, so a replaced parameter is the one used.
    template <class C, class P> static VolumeMember Param(const char* name, std::shared_ptr<P> C::*field) {
        VolumeMember m;
        m.name = name;
        m.parameter = [field](engine::VolumeComponent& c) -> engine::VolumeParameter* {
            return (static_cast<C&>(c).*field).get();
        };
        m.kind = KindFor<std::decay_t<decltype(std::declval<P&>().Value())>>();
        return m;
    }

    // A record list the family packs into rows and unpacks from them.
    template <class C>
    static VolumeMember Records(const char* name, std::function<std::vector<VolumeRecord>(C&)> get,
                                std::function<void(C&, const std::vector<VolumeRecord>&)> set) {
        VolumeMember m;
        m.name = name;
        m.kind = VolumeValueKind::Records;
        m.getRecords = [get](engine::VolumeComponent& c) { return get(static_cast<C&>(c)); };
        m.setRecords = [set](engine::VolumeComponent& c, const std::vector<VolumeRecord>& rows) {
            set(static_cast<C&>(c), rows);
        };
        return m;
    }

private:
    template <class T> static constexpr VolumeValueKind KindFor() {
        if constexpr (std::is_same_v<T, bool>)
            return VolumeValueKind::Bool;
        else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>)
            return VolumeValueKind::Int;
        else if constexpr (std::is_same_v<T, float>)
            return VolumeValueKind::Float;
        else if constexpr (std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> ||
                           std::is_same_v<T, engine::Vector4> || std::is_same_v<T, engine::Color>)
            return VolumeValueKind::Vector;
        else
            return VolumeValueKind::None;
    }

public:
    static VolumeValue ToValue(bool v) { return v; }
    static VolumeValue ToValue(int32_t v) { return v; }
    static VolumeValue ToValue(uint32_t v) { return static_cast<int32_t>(v); }
    static VolumeValue ToValue(float v) { return v; }
    static VolumeValue ToValue(engine::Vector2 v) { return engine::Vector4{v.x, v.y, 0, 0}; }
    static VolumeValue ToValue(engine::Vector3 v) { return engine::Vector4{v.x, v.y, v.z, 0}; }
    static VolumeValue ToValue(engine::Vector4 v) { return v; }
    static VolumeValue ToValue(engine::Color v) { return engine::Vector4{v.r, v.g, v.b, v.a}; }
    static void FromValue(const VolumeValue& v, bool& out);
    static void FromValue(const VolumeValue& v, int32_t& out);
    static void FromValue(const VolumeValue& v, uint32_t& out);
    static void FromValue(const VolumeValue& v, float& out);
    static void FromValue(const VolumeValue& v, engine::Vector2& out);
    static void FromValue(const VolumeValue& v, engine::Vector3& out);
    static void FromValue(const VolumeValue& v, engine::Vector4& out);
    static void FromValue(const VolumeValue& v, engine::Color& out);
};
