/*
 * Gives volume component members one common form, so they can be found by name and read or written
 * as a VolumeValue. Find looks first in the tables filled by Register, then among the instance's
 * own parameters. Get and Set find a parameter's real type by trying casts, and Set converts
 * through the FromValue overloads, so a value of another kind is coerced rather than refused.
 */
#include "render/framework/VolumeMembers.h"

#include <map>

namespace {

// The transparent comparator lets Find look up a string_view without building a std::string.
std::map<std::string, std::vector<VolumeMember>, std::less<>>& Tables() {
    static std::map<std::string, std::vector<VolumeMember>, std::less<>> tables;
    return tables;
}

template <class T> const engine::VolumeParameterT<T>* As(const engine::VolumeParameter& p) {
    // The cast also succeeds for classes derived from the VolumeParameterT of T; for another value
    // type it gives null.
    return dynamic_cast<const engine::VolumeParameterT<T>*>(&p);
}
template <class T> engine::VolumeParameterT<T>* As(engine::VolumeParameter& p) {
    return dynamic_cast<engine::VolumeParameterT<T>*>(&p);
}

template <class T> bool SetAs(engine::VolumeParameter& p, const VolumeValue& v) {
    auto* typed = As<T>(p);
    if (!typed)
        return false;
    T value = typed->Value();
    VolumeMembers::FromValue(v, value);
    typed->SetValue(value);
    return true;
}

engine::Vector4 VectorOf(const VolumeValue& v) {
    if (const auto* vec = std::get_if<engine::Vector4>(&v))
        return *vec;
    return {};
}

float FloatOf(const VolumeValue& v) {
    if (const auto* f = std::get_if<float>(&v))
        return *f;
    if (const auto* i = std::get_if<int32_t>(&v))
        return static_cast<float>(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1.0f : 0.0f;
    // A vector or other kind counts as 0, so FromValue turns it into false for a bool and 0 for a
    // number.
    return 0;
}

} // namespace

void VolumeMembers::Register(const std::string& component, std::vector<VolumeMember> members, int) {
    auto& table = Tables()[component];
    for (auto& m : members) {
        bool known = false;
        for (const auto& existing : table)
            known = known || existing.name == m.name;
        // The first registration of a name wins, and a repeat within the same list is dropped too.
        if (!known)
            table.push_back(std::move(m));
    }
}

VolumeMember VolumeMembers::Find(std::string_view component, std::string_view member,
                                 const engine::VolumeComponent& instance) {
    if (auto it = Tables().find(component); it != Tables().end())
        for (const auto& m : it->second) {
            if (m.name != member)
                continue;
            // A copy, so adding the accessor below leaves the shared table untouched.
            VolumeMember found = m;
            // A record list that is a parameter keeps its override flag reachable.
            if (!found.parameter && found.kind == VolumeValueKind::Records &&
                instance.FindParameter(member)) {
                // The lambda needs its own string, as the view may end before the lambda is
                // called. It looks the parameter up in the component it is given, so it is not
                // tied to instance.
                const std::string name(member);
                found.parameter = [name](engine::VolumeComponent& c) { return c.FindParameter(name); };
            }
            return found;
        }
    VolumeMember found;
    const engine::VolumeParameter* p = instance.FindParameter(member);
    // An unknown member gives a default-constructed VolumeMember.
    if (!p)
        return found;
    found.name = std::string(member);
    found.kind = KindOf(*p);
    const std::string name(member);
    found.parameter = [name](engine::VolumeComponent& c) { return c.FindParameter(name); };
    return found;
}

VolumeValueKind VolumeMembers::KindOf(const engine::VolumeParameter& p) {
    if (As<bool>(p))
        return VolumeValueKind::Bool;
    if (As<int32_t>(p) || As<uint32_t>(p))
        return VolumeValueKind::Int;
    if (As<float>(p))
        return VolumeValueKind::Float;
    if (As<engine::Vector2>(p) || As<engine::Vector3>(p) || As<engine::Vector4>(p) || As<engine::Color>(p))
        return VolumeValueKind::Vector;
    return VolumeValueKind::None;
}

VolumeValue VolumeMembers::Get(const engine::VolumeParameter& p) {
    if (auto* b = As<bool>(p))
        return b->Value();
    if (auto* i = As<int32_t>(p))
        return i->Value();
    // The bits are kept, not the number: 4294967295 becomes -1, and FromValue for uint32_t turns
    // it back.
    if (auto* u = As<uint32_t>(p))
        return static_cast<int32_t>(u->Value());
    if (auto* f = As<float>(p))
        return f->Value();
    if (auto* v = As<engine::Vector2>(p))
        return ToValue(v->Value());
    if (auto* v = As<engine::Vector3>(p))
        return ToValue(v->Value());
    if (auto* v = As<engine::Vector4>(p))
        return v->Value();
    if (auto* c = As<engine::Color>(p))
        return ToValue(c->Value());
    // A parameter of no listed type reads as a bool false; KindOf gives None for it.
    return false;
}

void VolumeMembers::Set(engine::VolumeParameter& p, const VolumeValue& v) {
    // Each SetAs returns true once it has written, and || stops there; a type not listed leaves
    // the parameter unchanged.
    SetAs<bool>(p, v) || SetAs<int32_t>(p, v) || SetAs<uint32_t>(p, v) || SetAs<float>(p, v) ||
        SetAs<engine::Vector2>(p, v) || SetAs<engine::Vector3>(p, v) || SetAs<engine::Vector4>(p, v) ||
        SetAs<engine::Color>(p, v);
}

void VolumeMembers::FromValue(const VolumeValue& v, bool& out) {
    out = FloatOf(v) != 0;
}
void VolumeMembers::FromValue(const VolumeValue& v, int32_t& out) {
    // An int is taken directly because a float would lose digits: 16777217 would come back as
    // 16777216. A float is cut toward zero, 2.9 to 2.
    if (const auto* i = std::get_if<int32_t>(&v))
        out = *i;
    else
        out = static_cast<int32_t>(FloatOf(v));
}
void VolumeMembers::FromValue(const VolumeValue& v, uint32_t& out) {
    int32_t i = 0;
    FromValue(v, i);
    out = static_cast<uint32_t>(i);
}
void VolumeMembers::FromValue(const VolumeValue& v, float& out) {
    out = FloatOf(v);
}
void VolumeMembers::FromValue(const VolumeValue& v, engine::Vector2& out) {
    const engine::Vector4 x = VectorOf(v);
    out = {x.x, x.y};
}
void VolumeMembers::FromValue(const VolumeValue& v, engine::Vector3& out) {
    const engine::Vector4 x = VectorOf(v);
    out = {x.x, x.y, x.z};
}
void VolumeMembers::FromValue(const VolumeValue& v, engine::Vector4& out) {
    out = VectorOf(v);
}
void VolumeMembers::FromValue(const VolumeValue& v, engine::Color& out) {
    const engine::Vector4 x = VectorOf(v);
    out = {x.x, x.y, x.z, x.w};
}
