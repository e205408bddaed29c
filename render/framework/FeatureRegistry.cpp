/*
 * Reads one feature's JSON settings into typed fields and keeps the list of feature types that can
 * be built by name. The typed readers fetch their member through Take, which also notes the name
 * as asked for, and send a value they cannot use to Fail, leaving the caller's field as it was.
 * FinishUnknownMembers compares the object with the noted names, so it has to run after the last
 * read. The registry is one process-wide list of entries, each pairing a factory with a settings
 * reader.
 */
#include "render/framework/FeatureRegistry.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectMaterials.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace {

const char* KindOf(const nlohmann::ordered_json& v) {
    return v.type_name();
}

} // namespace

// The JSON is held by reference and the material map by plain pointer, so both must outlive this
// object.
FeatureSettings::FeatureSettings(const nlohmann::ordered_json& settings, std::string where,
                                 std::map<std::string, std::shared_ptr<engine::Material>>* materials)
    : m_settings(settings), m_where(std::move(where)), m_materials(materials) {}

const nlohmann::ordered_json* FeatureSettings::Take(const char* member) {
    // The name is noted before the lookup, so a member that is absent still counts as asked for.
    // The pointer returned leads into the caller's document and holds only while that JSON stays
    // unchanged.
    m_read.insert(member);
    if (!m_settings.is_object())
        return nullptr;
    auto it = m_settings.find(member);
    return it == m_settings.end() ? nullptr : &*it;
}

void FeatureSettings::Fail(const char* member, const std::string& problem) {
    m_errors.push_back(fmt::format("{}.{}: {}", m_where, member, problem));
}

const nlohmann::ordered_json* FeatureSettings::Raw(const char* member) {
    return Take(member);
}

void FeatureSettings::Event(const char* member, engine::RenderPassEvent& out) {
    const auto* v = Take(member);
    if (!v)
        return;
    if (v->is_string()) {
        // "BeforeRenderingPostProcessing+1": a point just after the named one.
        std::string text = v->get<std::string>();
        int offset = 0;
        // A sign counts only after at least one character of name, so "+1" alone stays whole and
        // is reported as unknown.
        if (const size_t sign = text.find_first_of("+-"); sign != std::string::npos && sign > 0) {
            const std::string digits = text.substr(sign + 1);
            // Three digits at most keep std::stoi within int; with a longer or non-numeric tail
            // the text is not cut, so the name lookup below fails and the value is reported.
            if (!digits.empty() && digits.size() <= 3 &&
                digits.find_first_not_of("0123456789") == std::string::npos) {
                // "AfterRenderingOpaques-2" has its sign at index 21: the offset becomes -2 and
                // the text is cut to the 21 characters of the name.
                offset = std::stoi(digits) * (text[sign] == '-' ? -1 : 1);
                text.resize(sign);
            }
        }
        if (auto e = RenderPassEventNamed(text)) {
            out = static_cast<engine::RenderPassEvent>(static_cast<int>(*e) + offset);
            return;
        }
        Fail(member, fmt::format("unknown injection point \"{}\"", v->get<std::string>()));
        return;
    }
    if (v->is_number_integer()) {
        const int64_t n = v->get<int64_t>();
        if (n >= 0 && n <= 1000) {
            out = static_cast<engine::RenderPassEvent>(n);
            return;
        }
    }
    Fail(member, fmt::format("expected an injection point name, not {}", KindOf(*v)));
}

void FeatureSettings::Material(const char* member, std::shared_ptr<engine::Material>& out) {
    const auto* v = Take(member);
    if (!v || v->is_null())
        return;
    if (!v->is_string()) {
        Fail(member, fmt::format("expected a shader asset address, not {}", KindOf(*v)));
        return;
    }
    const std::string address = v->get<std::string>();
    if (m_materials) {
        // A null entry in the map records an address that failed before; it is reported for this
        // member too, without another attempt to load it.
        if (auto it = m_materials->find(address); it != m_materials->end()) {
            if (it->second)
                out = it->second;
            else
                Fail(member, fmt::format("shader \"{}\" could not be loaded (reported above)", address));
            return;
        }
    }
    std::string problem;
    auto material = EffectMaterials::Create(address, &problem);
    // Stored before the null check so that a failure is remembered as well as a success. Without a
    // map each call creates its own material.
    if (m_materials)
        (*m_materials)[address] = material;
    if (!material) {
        Fail(member, problem);
        return;
    }
    out = std::move(material);
}

void FeatureSettings::Text(const char* member, std::string& out) {
    const auto* v = Take(member);
    if (!v)
        return;
    if (!v->is_string()) {
        Fail(member, fmt::format("expected a text, not {}", KindOf(*v)));
        return;
    }
    out = v->get<std::string>();
}

void FeatureSettings::LayerMask(const char* member, uint32_t& out) {
    const auto* v = Take(member);
    if (!v)
        return;
    if (v->is_number_integer()) {
        const int64_t n = v->get<int64_t>();
        // Both signed and unsigned spellings of a 32-bit mask pass: -1 and 4294967295 both end as
        // 0xFFFFFFFF.
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<uint32_t>::max()) {
            out = static_cast<uint32_t>(n);
            return;
        }
        Fail(member, fmt::format("layer mask {} does not fit 32 bits", n));
        return;
    }
    if (v->is_array()) {
        uint32_t mask = 0;
        for (const auto& layer : *v) {
            // The bound also keeps the shift below defined, since shifting a 32-bit value by 32 or
            // more is not. [0, 5] gives 1 | 32 = 33, and an empty array gives 0.
            if (!layer.is_number_integer() || layer.get<int64_t>() < 0 || layer.get<int64_t>() > 31) {
                Fail(member, "expected layer numbers from 0 to 31");
                return;
            }
            mask |= 1u << layer.get<int>();
        }
        out = mask;
        return;
    }
    Fail(member, fmt::format("expected a layer mask (a number or an array of layers), not {}", KindOf(*v)));
}

void FeatureSettings::LayerMask(const char* member, int32_t& out) {
    // Starts from the current value, so a missing or rejected member converts back to the same
    // bits.
    uint32_t mask = static_cast<uint32_t>(out);
    LayerMask(member, mask);
    out = static_cast<int32_t>(mask);
}

void FeatureSettings::Bool(const char* member, bool& out) {
    const auto* v = Take(member);
    if (!v)
        return;
    if (!v->is_boolean()) {
        Fail(member, fmt::format("expected true or false, not {}", KindOf(*v)));
        return;
    }
    out = v->get<bool>();
}

void FeatureSettings::Int(const char* member, int& out) {
    const auto* v = Take(member);
    if (!v)
        return;
    // Compared as 64 bits before narrowing, so 3000000000 is rejected instead of wrapping. 2.0 is
    // rejected too, as the parser stores it as a float.
    if (!v->is_number_integer() || v->get<int64_t>() < std::numeric_limits<int>::min() ||
        v->get<int64_t>() > std::numeric_limits<int>::max()) {
        Fail(member, fmt::format("expected a whole number, not {}", KindOf(*v)));
        return;
    }
    out = v->get<int>();
}

void FeatureSettings::Float(const char* member, float& out) {
    const auto* v = Take(member);
    if (!v)
        return;
    // 1e39 is finite as a double but above the float maximum of about 3.4e38, so it is refused
    // rather than becoming infinity.
    if (!v->is_number() || !std::isfinite(v->get<double>()) ||
        std::fabs(v->get<double>()) > std::numeric_limits<float>::max()) {
        Fail(member, fmt::format("expected a number, not {}", KindOf(*v)));
        return;
    }
    out = v->get<float>();
}

void FeatureSettings::Filter(const char* member, FilterSettings& out) {
    const auto* v = Take(member);
    if (!v)
        return;
    if (!v->is_object()) {
        Fail(member, fmt::format("expected an object, not {}", KindOf(*v)));
        return;
    }
    // Works on a copy, so out changes only when the whole object is accepted; one bad or unknown
    // member rejects the others with it.
    FilterSettings f = out;
    FeatureSettings inner(*v, fmt::format("{}.{}", m_where, member));
    if (const auto* q = inner.Take("renderQueueType")) {
        if (q->is_string() && q->get<std::string>() == "Opaque")
            f.renderQueueType = RenderQueueType::Opaque;
        else if (q->is_string() && q->get<std::string>() == "Transparent")
            f.renderQueueType = RenderQueueType::Transparent;
        else
            inner.Fail("renderQueueType", "expected \"Opaque\" or \"Transparent\"");
    }
    inner.LayerMask("layerMask", f.layerMask);
    inner.LayerMask("renderingLayerMask", f.renderingLayerMask);
    inner.FinishUnknownMembers();
    if (inner.Errors().empty())
        out = f;
    m_errors.insert(m_errors.end(), inner.Errors().begin(), inner.Errors().end());
}

void FeatureSettings::FinishUnknownMembers() {
    if (!m_settings.is_object())
        return;
    for (const auto& [key, value] : m_settings.items())
        if (!m_read.count(key))
            m_errors.push_back(fmt::format("{}.{}: unknown setting", m_where, key));
}

std::optional<engine::RenderPassEvent> RenderPassEventNamed(std::string_view name) {
    using E = engine::RenderPassEvent;
    for (E e : {E::BeforeRendering, E::BeforeRenderingShadows, E::AfterRenderingShadows,
                E::BeforeRenderingPrePasses, E::AfterRenderingPrePasses, E::BeforeRenderingOpaques,
                E::AfterRenderingOpaques, E::BeforeRenderingSkybox, E::AfterRenderingSkybox,
                E::BeforeRenderingTransparents, E::AfterRenderingTransparents,
                E::BeforeRenderingPostProcessing, E::AfterRenderingPostProcessing, E::AfterRendering})
        if (engine::ToString(e) == name)
            return e;
    return std::nullopt;
}

namespace {
std::vector<FeatureRegistry::Entry>& Entries() {
    // Built on the first call, so a registration during static initialisation of another source
    // file finds it ready.
    static std::vector<FeatureRegistry::Entry> entries;
    return entries;
}
} // namespace

void FeatureRegistry::Register(const std::string& type, Factory factory, Reader settings) {
    if (Find(type))
        return;
    Entries().push_back({type, std::move(factory), std::move(settings)});
}

const FeatureRegistry::Entry* FeatureRegistry::Find(std::string_view type) {
    // The pointer returned leads into a vector, so it holds only until another type is registered.
    for (const auto& e : Entries())
        if (e.type == type)
            return &e;
    return nullptr;
}

std::vector<std::string> FeatureRegistry::Types() {
    std::vector<std::string> out;
    for (const auto& e : Entries())
        out.push_back(e.type);
    return out;
}
