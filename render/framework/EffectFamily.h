// The shared pieces of the render effects, in one include.
//
// How to add an effect family (render/<family>, library kestrel_render_<family>):
//
//  1. Volume components derive from engine::VolumeComponent and declare their
//     parameters with Add<...>(name, default, range) (see render/framework/TempVolume.h).
//  2. Features derive from engine::RendererFeature; they build their passes in Create
//     with the materials and injection point of their settings and apply their camera
//     rule in AddRenderPasses (EffectCameras has the fixed camera names).
//  3. Passes derive from engine::RenderPass (EffectAttachmentPass when they draw into an
//     attachment) and record through EffectPass::Record; EffectPass holds the copy
//     targets, the copy-through, and NumberedIds for pass-owned id arrays.
//  4. Shaders are GLSL ES 3.00 shader assets under content/Resources/Shaders/Effects
//     (`.shader`, the bundle shader kind's JSON); settings name them by address
//     ("resources://Shaders/Effects/<Name>") and EffectMaterials builds the materials.
//  5. One Register function for the family, e.g. `void RegisterBlurFamily();`, that
//       - registers each volume component: engine::VolumeComponentRegistry::Register<T>("T");
//       - registers each feature with its settings reader: FeatureRegistry::Register<F>(...);
//       - lists the members hot-fix code reaches that are not plain parameters:
//         VolumeMembers::Register<T>("T", {VolumeMembers::Field("MapSize", &T::MapSize)});
//     and is safe to call more than once. Add one line calling it to
//     render/effects/EffectFamilies.cpp (and the library to its CMakeLists.txt): the
//     client, the effects viewer and the tests register every family through there.
//     A family includes and links only render/framework, never another family: what
//     two families share moves down into the framework.
//  6. An EffectShowcase per effect (the contact sheet and the benchmarks) in
//     render/showcase/Showcases.cpp, in the family's place of RegisterEffectShowcases,
//     and its row in the sheet test's list (tests/render/showcase/CMakeLists.txt).
//  7. Put the features, in order and with their settings, into the renderer-settings
//     document content/Resources/RendererSettings.json.
//  8. Hot-fix code: add the component classes to managed/KestrelHost (one file per
//     family, e.g. EffectsBlur.cs), each member one line over VolumeComponent's
//     accessors (Param<ClampedFloatParameter>("_Smoothness"), GetVector2("MapSize"));
//     the host side needs no new internal calls (those a family's scene component needs,
//     such as ProjShadow's, sit beside the others in hotfix/). Game code writes
//     parameters on a volume's profile and plain fields on the blended stack (Volumes.cs
//     says why).
//     Hot-fix tests: managed/tests/Effects<Family>.cs goes into HotFix_Effects.dll.
//  9. Tests: tests/render/<family>, on EffectFixture (tests/render/support) for frame
//     dumps and pixels on the headless device.
#pragma once

#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/RenderContext.h"
#include "engine/pipeline/RendererFeature.h"
#include "engine/pipeline/VolumeComponent.h"
#include "engine/pipeline/VolumeManager.h"
#include "render/framework/EffectMaterials.h"
#include "render/framework/EffectPass.h"
#include "render/framework/EffectShowcase.h"
#include "render/framework/FeatureRegistry.h"
#include "render/framework/RendererSettings.h"
#include "render/framework/VolumeMembers.h"
