/*
 * Registers five volume component types, the render feature with the reader that fills its
 * settings, and named parameters for three of the components. The reader sends each nested JSON
 * record through ReadRecord, which parses it with a FeatureSettings of its own and passes the
 * errors up to the outer one. A bad record therefore doesn't stop the records after it from being
 * read.
 */
#include "render/finalpost/FinalPostFamily.h"

#include "engine/pipeline/Volume.h"
#include "render/finalpost/FinalPostRenderFeature.h"
#include "render/framework/EffectFamily.h"

namespace {

// {"_renderPassEvent": "...", "_mat": "resources://..."}; a record that is not an
// object is reported and leaves its pass without a material.
template <class Record, class Read>
void ReadRecord(FeatureSettings& s, const char* member, Record& out, Read read) {
    // An absent member is not an error: out keeps its defaults, so its materials stay null, and a
    // pass holding a null material records nothing.
    const nlohmann::ordered_json* raw = s.Raw(member);
    if (!raw)
        return;
    if (!raw->is_object()) {
        s.Fail(member, "expected an object");
        return;
    }
    // The record's own problems name the member inside it: "<member>.<field>: <problem>".
    FeatureSettings inner(*raw, member);
    read(inner, out);
    // Has to follow read, because the fields read asks for are the known ones. The errors are
    // gathered after both steps, so neither step's are lost.
    inner.FinishUnknownMembers();
    for (const std::string& e : inner.Errors()) {
        // Fail takes path and text separately, so the line is split at its first separator:
        // "_RetroFilterProperties._mat: no shader" gives the path "_RetroFilterProperties._mat"
        // and the text "no shader". A line without a separator is reported whole under member.
        const size_t colon = e.find(": ");
        const std::string path = colon == std::string::npos ? std::string(member) : e.substr(0, colon);
        s.Fail(path.c_str(), colon == std::string::npos ? e : e.substr(colon + 2));
    }
}

void ReadPost(FeatureSettings& s, const char* member, PostEffectProperties& out) {
    ReadRecord(s, member, out, [](FeatureSettings& in, PostEffectProperties& p) {
        in.Event("_renderPassEvent", p._renderPassEvent);
        in.Material("_mat", p._mat);
    });
}

} // namespace

void RegisterFinalPostFamily() {
    engine::VolumeComponentRegistry::Register<ScanEffectVolume>("ScanEffectVolume");
    engine::VolumeComponentRegistry::Register<TransferStageVolume>("TransferStageVolume");
    engine::VolumeComponentRegistry::Register<RetroFilterVolume>("RetroFilterVolume");
    engine::VolumeComponentRegistry::Register<BattleFlashVolume>("BattleFlashVolume");
    engine::VolumeComponentRegistry::Register<ChineseInkVolume>("ChineseInkVolume");

    FeatureRegistry::Register<FinalPostRenderFeature>(
        "FinalPostRenderFeature", [](FinalPostRenderFeature& f, FeatureSettings& s) {
            // Keys match by exact spelling, capitals included, so the mixed case of these names
            // has to agree with the settings document.
            ReadPost(s, "_scanEffectProperties", f._scanEffectProperties);
            ReadPost(s, "_TransferStageProperties", f._TransferStageProperties);
            ReadPost(s, "_RetroFilterProperties", f._RetroFilterProperties);
            ReadPost(s, "_BattleFlashProperties", f._BattleFlashProperties);
            // Needs its own reader for its three materials. ChineseInkPass::Execute wants all
            // three, so a single missing one turns the whole effect off.
            ReadRecord(s, "_ChineseInkProperties", f._ChineseInkProperties,
                       [](FeatureSettings& in, ChineseInkProperties& p) {
                           in.Event("_renderPassEvent", p._renderPassEvent);
                           in.Material("_snnMat", p._snnMat);
                           in.Material("_edgeDetectingMat", p._edgeDetectingMat);
                           in.Material("_fastSurfaceBlurMat", p._fastSurfaceBlurMat);
                       });
        });

    using VM = VolumeMembers;
    VM::Register<ScanEffectVolume>("ScanEffectVolume", {VM::Param("Enable", &ScanEffectVolume::Enable),
                                                        VM::Param("Center", &ScanEffectVolume::Center),
                                                        VM::Param("ScanLen", &ScanEffectVolume::ScanLen)});
    VM::Register<TransferStageVolume>("TransferStageVolume",
                                      {VM::Param("Enable", &TransferStageVolume::Enable),
                                       VM::Param("_WaveProgress", &TransferStageVolume::_WaveProgress)});
    VM::Register<RetroFilterVolume>("RetroFilterVolume",
                                    {VM::Param("Enable", &RetroFilterVolume::Enable),
                                     VM::Param("_Intensity", &RetroFilterVolume::_Intensity)});
}
