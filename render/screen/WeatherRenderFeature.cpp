/*
 * Draws the camera image through the rain material by way of a reduced temporary target. Create
 * prepares the material and builds the pass around the same shared object, so values written to
 * the material later are seen when the pass draws. AddRenderPasses then decides per camera whether
 * the pass is queued.
 */
#include "render/screen/WeatherRenderFeature.h"

#include "engine/gfx/Material.h"
#include "render/framework/EffectFamily.h"
#include "render/framework/ScreenCopy.h"

RainScreenPass::RainScreenPass(engine::RenderPassEvent evt, std::shared_ptr<engine::Material> rainMat)
    : mat(std::move(rainMat)) {
    renderPassEvent = evt;
}

void RainScreenPass::Execute(engine::RenderContext& context, engine::RenderingData& data) {
    if (!mat)
        return;
    static const int tempId = engine::NameId::Of("RainScreenTempRT");
    EffectPass::Record(context, cmdTag, [&](engine::CommandBuffer* cmd) {
        // Both sides are reduced by a factor of 2, which trades sharpness for fewer pixels to
        // shade.
        ScreenCopy::Through(*cmd,
                            {tempId, EffectPass::Reduced(data.cameraData.pixelWidth, 2),
                             EffectPass::Reduced(data.cameraData.pixelHeight, 2), 24,
                             engine::TargetFilter::Point, ScreenCopy::DefaultHdr(), true},
                            mat.get());
    });
}

void WeatherRenderFeature::Create() {
    // The rain material starts with the animator's defaults (drops fully shown, at
    // speed 1, no mist); GlobalVolumeAnim writes its own values over these.
    if (rainMat) {
        // Only a property the material lacks gets its default, so an authored value survives.
        // Spelling out std::pair in the first entry fixes the element type for the other two.
        for (const auto& [name, value] : {std::pair{"_Alpha", 1.0f}, {"_T", 1.0f}, {"_Blur", 0.0f}})
            if (!rainMat->HasProperty(name))
                rainMat->SetFloat(name, value);
    }
    _rainScreenVolume = engine::VolumeManager::Instance().Stack().GetComponent<RainScreenVolume>();
    _rainScreenPass = std::make_unique<RainScreenPass>(evt, rainMat);
}

void WeatherRenderFeature::AddRenderPasses(engine::CameraRenderer& renderer, engine::RenderingData& data) {
    if (!_rainScreenVolume || !_rainScreenVolume->Enable->Value() ||
        !engine::CameraNameMatches(renderCamera, data.cameraData.name))
        return;
    renderer.EnqueuePass(_rainScreenPass.get());
}
