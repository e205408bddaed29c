// A target is the blended stack (volume id 0) or the profile of the Volume component
// with that instance id. A name hot-fix code asks for that the host does not know is
// logged once and answered with the default of its kind.
#include "hotfix/EffectBindings.h"
#include "hotfix/GlobalVolumeAnimBindings.h"
#include "hotfix/ShadowBindings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "engine/pipeline/Volume.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/VolumeMembers.h"

#include <fmt/format.h>

#include <set>

namespace {

using engine::mono::ManagedBool;
using engine::mono::ManagedString;
using engine::mono::ToUtf8;

// insert reports true only for a text not seen before, so a script that asks for a missing name
// every frame logs one line. The whole text is the key: the same component missing on two volumes
// gives two lines.
void ReportOnce(const std::string& text) {
    static std::set<std::string> reported;
    if (reported.insert(text).second)
        engine::Log::Error(text);
}

// Null for an id that belongs to some other kind of object, since the cast checks the real type.
engine::Volume* VolumeById(int volume) {
    return dynamic_cast<engine::Volume*>(engine::Object::FindByInstanceId(volume));
}

// Finds a component without logging, so callers that merely ask whether it is there stay quiet.
// The pointer is borrowed from the stack or the profile and should be looked up again for each
// call rather than kept.
engine::VolumeComponent* Target(int volume, const std::string& component) {
    if (volume == 0) {
        const auto* entry = engine::VolumeComponentRegistry::Find(component);
        return entry ? engine::VolumeManager::Instance().Stack().GetComponent(entry->type) : nullptr;
    }
    engine::Volume* v = VolumeById(volume);
    if (!v || !v->profile)
        return nullptr;
    for (auto& c : v->profile->components)
        if (c->TypeName() == component)
            return c.get();
    return nullptr;
}

// A null component means the lookup failed, whatever member holds, so it has to be tested before
// member is used.
struct Reached {
    engine::VolumeComponent* component = nullptr;
    VolumeMember member;
};

// Resolves component and member names for the member accessors and checks the kind. Passing None
// as the kind accepts a member of any kind. Asking for Float on a Bool member logs the mismatch
// and returns a null component, just as an unknown name does, so callers need a single test.
Reached Reach(int volume, ManagedString* componentName, ManagedString* memberName, VolumeValueKind kind) {
    Reached r;
    const std::string component = ToUtf8(componentName);
    const std::string member = ToUtf8(memberName);
    r.component = Target(volume, component);
    if (!r.component) {
        ReportOnce(fmt::format("volume component {} is not there (volume {})", component, volume));
        return r;
    }
    r.member = VolumeMembers::Find(component, member, *r.component);
    if (r.member.kind == VolumeValueKind::None) {
        ReportOnce(fmt::format("volume component {} has no member {}", component, member));
        // Clearing the component marks the whole result as failed, though the component itself was
        // found.
        r.component = nullptr;
    } else if (kind != VolumeValueKind::None && r.member.kind != kind) {
        ReportOnce(fmt::format("volume component {}: member {} is of another kind", component, member));
        r.component = nullptr;
    }
    return r;
}

// A member is reached either through a volume parameter or through its own get function. The
// parameter route wins when present and does not fall back to get, even if it yields no parameter.
VolumeValue Read(const Reached& r) {
    if (r.member.parameter) {
        if (auto* p = r.member.parameter(*r.component))
            return VolumeMembers::Get(*p);
        return false;
    }
    return r.member.get ? r.member.get(*r.component) : VolumeValue{false};
}

// Takes the same two routes as Read. A member with neither a parameter nor a set function is left
// unchanged, without a log line.
void Write(const Reached& r, const VolumeValue& v) {
    if (r.member.parameter) {
        if (auto* p = r.member.parameter(*r.component))
            VolumeMembers::Set(*p, v);
        return;
    }
    if (r.member.set)
        r.member.set(*r.component, v);
}

ManagedBool Volume_Has(int volume, ManagedString* component) {
    return Target(volume, ToUtf8(component)) != nullptr;
}

ManagedBool Volume_IsRegistered(ManagedString* component) {
    return engine::VolumeComponentRegistry::Find(ToUtf8(component)) != nullptr;
}

// Adds the component to the volume's profile (a profile made when there is none).
ManagedBool Volume_ProfileAdd(int volume, ManagedString* componentName, ManagedBool overrides) {
    engine::Volume* v = VolumeById(volume);
    const std::string component = ToUtf8(componentName);
    const auto* entry = engine::VolumeComponentRegistry::Find(component);
    if (!v || !entry)
        return false;
    // A component already in the profile counts as success and is left as it is; overrides is not
    // applied to it.
    if (Target(volume, component))
        return true;
    // Made only after the checks above, so a failed add does not leave an empty profile on the
    // volume.
    if (!v->profile)
        v->profile = std::make_shared<engine::VolumeProfile>();
    // As created (LightEffectVolume's Enable carries its flag), or every flag on.
    auto c = entry->factory();
    if (overrides)
        c->SetAllOverridesTo(true);
    v->profile->components.push_back(std::move(c));
    return true;
}

ManagedBool Volume_IsActive(int volume, ManagedString* component) {
    engine::VolumeComponent* c = Target(volume, ToUtf8(component));
    return c && c->IsActive();
}

// Returns 0 when the object has no Volume. Target reads 0 as the blended stack, so a caller has to
// test the result before using it as a volume id.
int Volume_Of(int gameObject) {
    auto* go = dynamic_cast<engine::GameObject*>(engine::Object::FindByInstanceId(gameObject));
    auto* v = go ? go->GetComponent<engine::Volume>() : nullptr;
    return v ? v->GetInstanceID() : 0;
}

// An unknown volume also reads as 0, so 0 alone does not tell a missing volume from one without
// weight.
float Volume_GetWeight(int volume) {
    engine::Volume* v = VolumeById(volume);
    return v ? v->weight : 0;
}

void Volume_SetWeight(int volume, float weight) {
    if (engine::Volume* v = VolumeById(volume))
        v->weight = weight;
}

// A member's value as T (T's zero when the component or member is not there).
template <class T> T ReadMember(int volume, ManagedString* c, ManagedString* m, VolumeValueKind kind) {
    const Reached r = Reach(volume, c, m, kind);
    T out{};
    if (r.component)
        VolumeMembers::FromValue(Read(r), out);
    return out;
}

// The type of value decides which kind of VolumeValue is written, so callers convert to the exact
// type first.
template <class T>
void WriteMember(int volume, ManagedString* c, ManagedString* m, VolumeValueKind kind, T value) {
    const Reached r = Reach(volume, c, m, kind);
    if (r.component)
        Write(r, value);
}

ManagedBool Member_GetBool(int volume, ManagedString* c, ManagedString* m) {
    return ReadMember<bool>(volume, c, m, VolumeValueKind::Bool);
}

// The comparison turns the managed flag into a real bool, so that a bool and not a number is
// stored.
void Member_SetBool(int volume, ManagedString* c, ManagedString* m, ManagedBool value) {
    WriteMember(volume, c, m, VolumeValueKind::Bool, value != 0);
}

int Member_GetInt(int volume, ManagedString* c, ManagedString* m) {
    return ReadMember<int32_t>(volume, c, m, VolumeValueKind::Int);
}

void Member_SetInt(int volume, ManagedString* c, ManagedString* m, int value) {
    WriteMember(volume, c, m, VolumeValueKind::Int, static_cast<int32_t>(value));
}

float Member_GetFloat(int volume, ManagedString* c, ManagedString* m) {
    return ReadMember<float>(volume, c, m, VolumeValueKind::Float);
}

void Member_SetFloat(int volume, ManagedString* c, ManagedString* m, float value) {
    WriteMember(volume, c, m, VolumeValueKind::Float, value);
}

// The vector goes back through out, which is written on each call: a failed lookup leaves zeros
// there and not old contents.
void Member_GetVector(int volume, ManagedString* c, ManagedString* m, engine::Vector4* out) {
    *out = ReadMember<engine::Vector4>(volume, c, m, VolumeValueKind::Vector);
}

void Member_SetVector(int volume, ManagedString* c, ManagedString* m, engine::Vector4* value) {
    WriteMember(volume, c, m, VolumeValueKind::Vector, *value);
}

// Members of any kind can carry an override flag, so no kind is demanded. A member without a
// parameter has no such flag and answers false.
ManagedBool Member_GetOverride(int volume, ManagedString* c, ManagedString* m) {
    const Reached r = Reach(volume, c, m, VolumeValueKind::None);
    if (!r.component || !r.member.parameter)
        return false;
    auto* p = r.member.parameter(*r.component);
    return p && p->overrideState;
}

void Member_SetOverride(int volume, ManagedString* c, ManagedString* m, ManagedBool state) {
    const Reached r = Reach(volume, c, m, VolumeValueKind::None);
    if (!r.component || !r.member.parameter)
        return;
    if (auto* p = r.member.parameter(*r.component))
        p->overrideState = state != 0;
}

// Record lists arrive row by row between Begin and End, then replace the list at once.
struct PendingRecords {
    int volume = 0;
    std::string component, member;
    std::vector<VolumeRecord> rows;
};
// One buffer serves all callers, so only one list can be gathered at a time: a Begin for a second
// list before the first one's End discards the rows gathered so far.
PendingRecords& Pending() {
    static PendingRecords p;
    return p;
}

int Member_RecordCount(int volume, ManagedString* c, ManagedString* m) {
    const Reached r = Reach(volume, c, m, VolumeValueKind::Records);
    // Reach has already checked that the kind is Records, so getRecords is called on record lists
    // only.
    return r.component ? static_cast<int>(r.member.getRecords(*r.component).size()) : 0;
}

void Member_GetRecord(int volume, ManagedString* c, ManagedString* m, int index, VolumeRecord* out) {
    const Reached r = Reach(volume, c, m, VolumeValueKind::Records);
    *out = VolumeRecord{};
    if (!r.component)
        return;
    const auto rows = r.member.getRecords(*r.component);
    // With three rows, indexes 0 to 2 are answered; -1 and 3 leave the blank record set above.
    if (index >= 0 && index < static_cast<int>(rows.size()))
        *out = rows[static_cast<size_t>(index)];
}

// The names are copied as text because they are not resolved until End; an unknown component or
// member therefore goes unnoticed here.
void Member_BeginRecords(int volume, ManagedString* c, ManagedString* m) {
    Pending() = {volume, ToUtf8(c), ToUtf8(m), {}};
}

// The row is copied, so the caller may reuse the same record for the next one.
void Member_AddRecord(VolumeRecord* row) {
    Pending().rows.push_back(*row);
}

// Looks up the target only now and hands over all rows together. Begin followed directly by End
// passes an empty list.
void Member_EndRecords() {
    PendingRecords p = std::move(Pending());
    // A moved-from struct still holds its old volume and unspecified strings, so the buffer is
    // reset explicitly. This happens before the early returns, so rows of a failed End do not
    // linger.
    Pending() = {};
    engine::VolumeComponent* component = Target(p.volume, p.component);
    if (!component)
        return;
    const VolumeMember member = VolumeMembers::Find(p.component, p.member, *component);
    if (member.kind != VolumeValueKind::Records) {
        ReportOnce(fmt::format("volume component {} has no record list {}", p.component, p.member));
        return;
    }
    member.setRecords(*component, p.rows);
}

} // namespace

void RegisterEffectBindings() {
    engine::mono::RegisterInternalCalls({
        {"Kestrel.VolumeAccess::Internal_Has", &Volume_Has},
        {"Kestrel.VolumeAccess::Internal_IsRegistered", &Volume_IsRegistered},
        {"Kestrel.VolumeAccess::Internal_ProfileAdd", &Volume_ProfileAdd},
        {"Kestrel.VolumeAccess::Internal_IsActive", &Volume_IsActive},
        {"Kestrel.VolumeAccess::Internal_VolumeOf", &Volume_Of},
        {"Kestrel.VolumeAccess::Internal_GetWeight", &Volume_GetWeight},
        {"Kestrel.VolumeAccess::Internal_SetWeight", &Volume_SetWeight},
        {"Kestrel.VolumeAccess::Internal_GetBool", &Member_GetBool},
        {"Kestrel.VolumeAccess::Internal_SetBool", &Member_SetBool},
        {"Kestrel.VolumeAccess::Internal_GetInt", &Member_GetInt},
        {"Kestrel.VolumeAccess::Internal_SetInt", &Member_SetInt},
        {"Kestrel.VolumeAccess::Internal_GetFloat", &Member_GetFloat},
        {"Kestrel.VolumeAccess::Internal_SetFloat", &Member_SetFloat},
        {"Kestrel.VolumeAccess::Internal_GetVector", &Member_GetVector},
        {"Kestrel.VolumeAccess::Internal_SetVector", &Member_SetVector},
        {"Kestrel.VolumeAccess::Internal_GetOverride", &Member_GetOverride},
        {"Kestrel.VolumeAccess::Internal_SetOverride", &Member_SetOverride},
        {"Kestrel.VolumeAccess::Internal_RecordCount", &Member_RecordCount},
        {"Kestrel.VolumeAccess::Internal_GetRecord", &Member_GetRecord},
        {"Kestrel.VolumeAccess::Internal_BeginRecords", &Member_BeginRecords},
        {"Kestrel.VolumeAccess::Internal_AddRecord", &Member_AddRecord},
        {"Kestrel.VolumeAccess::Internal_EndRecords", &Member_EndRecords},
    });
    RegisterShadowBindings();
    RegisterGlobalVolumeAnimBindings();
}
