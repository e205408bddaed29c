#include "hotfix/GlobalVolumeAnimBindings.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/mono/InternalCalls.h"
#include "engine/mono/Strings.h"
#include "engine/mono/Types.h"
#include "render/screen/GlobalVolumeAnim.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using engine::mono::ManagedBool;
using engine::mono::ManagedString;

const std::map<std::string, float GlobalVolumeAnim::*, std::less<>>& Floats() {
    static const std::map<std::string, float GlobalVolumeAnim::*, std::less<>> fields = {
        {"dissolveValue", &GlobalVolumeAnim::dissolveValue}, {"rotateY", &GlobalVolumeAnim::rotateY},
        {"rotateBGY", &GlobalVolumeAnim::rotateBGY},         {"Alpha", &GlobalVolumeAnim::Alpha},
        {"FocusPower", &GlobalVolumeAnim::FocusPower},       {"rainAlpha", &GlobalVolumeAnim::rainAlpha},
        {"rainSpeed", &GlobalVolumeAnim::rainSpeed},         {"rainBlur", &GlobalVolumeAnim::rainBlur},
        {"smoothness", &GlobalVolumeAnim::smoothness}};
    return fields;
}

const std::map<std::string, bool GlobalVolumeAnim::*, std::less<>>& Bools() {
    static const std::map<std::string, bool GlobalVolumeAnim::*, std::less<>> fields = {
        {"rainEnabled", &GlobalVolumeAnim::rainEnabled},
        {"galaxyEnabled", &GlobalVolumeAnim::galaxyEnabled},
        {"dualBlurEnabled", &GlobalVolumeAnim::dualBlurEnabled}};
    return fields;
}

const std::map<std::string, void (GlobalVolumeAnim::*)(), std::less<>>& Methods() {
    static const std::map<std::string, void (GlobalVolumeAnim::*)(), std::less<>> methods = {
        {"EnableRainScreenEffect", &GlobalVolumeAnim::EnableRainScreenEffect},
        {"DisableRainScreenEffect", &GlobalVolumeAnim::DisableRainScreenEffect},
        {"EnableGalaxyEffect", &GlobalVolumeAnim::EnableGalaxyEffect},
        {"DisableGalaxyEffect", &GlobalVolumeAnim::DisableGalaxyEffect},
        {"EnableDualBlur", &GlobalVolumeAnim::EnableDualBlur},
        {"DisableDualBlur", &GlobalVolumeAnim::DisableDualBlur},
        {"initParams", &GlobalVolumeAnim::initParams}};
    return methods;
}

void ReportOnce(const std::string& text) {
    static std::set<std::string> reported;
    if (reported.insert(text).second)
        engine::Log::Error(text);
}

GlobalVolumeAnim* Anim(int id) {
    return dynamic_cast<GlobalVolumeAnim*>(engine::Object::FindByInstanceId(id));
}

template <class Table>
auto Member(const Table& table, ManagedString* name) -> decltype(table.begin()->second) {
    const std::string n = engine::mono::ToUtf8(name);
    if (auto it = table.find(n); it != table.end())
        return it->second;
    ReportOnce("GlobalVolumeAnim has no member " + n);
    return nullptr;
}

float GetFloat(int id, ManagedString* name) {
    auto* a = Anim(id);
    auto field = Member(Floats(), name);
    return a && field ? a->*field : 0.0f;
}
void SetFloat(int id, ManagedString* name, float value) {
    auto* a = Anim(id);
    if (auto field = Member(Floats(), name); a && field)
        a->*field = value;
}
ManagedBool GetBool(int id, ManagedString* name) {
    auto* a = Anim(id);
    auto field = Member(Bools(), name);
    return a && field && a->*field;
}
void SetBool(int id, ManagedString* name, ManagedBool value) {
    auto* a = Anim(id);
    if (auto field = Member(Bools(), name); a && field)
        a->*field = value != 0;
}
void Call(int id, ManagedString* name) {
    auto* a = Anim(id);
    if (auto method = Member(Methods(), name); a && method)
        (a->*method)();
}

} // namespace

void RegisterGlobalVolumeAnimBindings() {
    engine::mono::RegisterInternalCalls({
        {"Kestrel.GlobalVolumeAnim::Internal_GetFloat", &GetFloat},
        {"Kestrel.GlobalVolumeAnim::Internal_SetFloat", &SetFloat},
        {"Kestrel.GlobalVolumeAnim::Internal_GetBool", &GetBool},
        {"Kestrel.GlobalVolumeAnim::Internal_SetBool", &SetBool},
        {"Kestrel.GlobalVolumeAnim::Internal_Call", &Call},
    });
}
