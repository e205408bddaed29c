/*
 * Checks how a camera's frame is recorded as plain command lists; no graphics device is created
 * here. MarkerFeature queues two MarkerPass objects for a matching camera, the renderer runs their
 * Configure, Execute and FrameCleanup between its own steps, and the resulting CameraFrame is
 * compared as text through Origins or CameraDumpText. Further tests cover a single command list,
 * the pool that lends such lists, and the table that maps names to ids. Pool and name table are
 * reached through static functions, so a list that one test fails to release would upset the InUse
 * counts of another.
 */
#include "engine/pipeline/CameraRenderer.h"
#include "engine/pipeline/RenderPipeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// A pass that records one marker and, optionally, draws into its own attachment.
class MarkerPass : public RenderPass {
public:
    MarkerPass(std::string tag, RenderPassEvent evt) : tag(std::move(tag)) { renderPassEvent = evt; }

    void Configure(CommandBuffer& cmd, const TargetDescriptor& camera) override {
        // Returning before ConfigureTarget leaves the pass on the camera target, which is why the
        // dump shows "SetRenderTarget camera" for the early pass.
        if (!useAttachment)
            return;
        TargetDescriptor d = camera;
        // Integer division: a 1334x750 camera gives 444x250, the size the dump test expects.
        d.width /= 3;
        d.height /= 3;
        d.depthBufferBits = 0;
        cmd.GetTemporaryRT(attachmentHandle.id, d, TargetFilter::Bilinear);
        // Target and clear are stored on the pass, not written to cmd here. The renderer emits
        // them after the commands of Configure, so the texture exists before it is bound.
        ConfigureTarget(attachmentHandle.Identifier());
        ConfigureClear(ClearColor, Color(1, 1, 1, 1));
    }
    void Execute(RenderContext& context, RenderingData& data) override {
        // The tag given to the pool becomes the list's tag, the part after the colon in the
        // strings of Origins.
        CommandBuffer* cmd = CommandBufferPool::Get(tag);
        cmd->SetGlobalFloat("_Marker", 1);
        // FrameCleanup does not release this copy. It stays allocated on purpose, so that the
        // renderer's End Of Frame step has something to release.
        if (keepCopyToEndOfFrame) {
            const int id = NameId::Of("MarkerTempRT");
            cmd->GetTemporaryRT(id, data.cameraData.pixelWidth / 2, data.cameraData.pixelHeight / 2, 0,
                                TargetFilter::Bilinear);
            cmd->Blit(RenderTargetIdentifier::Camera(), RenderTargetIdentifier::Temporary(id));
            cmd->SetGlobalTexture(id, RenderTargetIdentifier::Temporary(id));
        }
        // Hand the commands over before Release: the pool lends the same object out again,
        // emptied.
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    void FrameCleanup(CommandBuffer& cmd) override {
        // The camera target doubles as "nothing allocated". The early pass never gets another
        // handle, so it must not record a release.
        if (attachmentHandle != RenderTargetHandle::CameraTarget())
            cmd.ReleaseTemporaryRT(attachmentHandle.id);
        attachmentHandle = RenderTargetHandle::CameraTarget();
    }

    std::string tag;
    bool useAttachment = false;
    bool keepCopyToEndOfFrame = false;
    RenderTargetHandle attachmentHandle;
};

// Enqueues its passes for the camera named in its setting while `enabled` holds.
class MarkerFeature : public RendererFeature {
public:
    // Runs once from AddFeature and again from RecreateFeatures. Assigning the new passes destroys
    // the old ones, so raw pointers taken from early or late end their life here.
    void Create() override {
        ++creations;
        early = std::make_unique<MarkerPass>("early", RenderPassEvent::BeforeRenderingOpaques);
        late = std::make_unique<MarkerPass>("late", RenderPassEvent::BeforeRenderingPostProcessing);
        late->useAttachment = true;
        late->keepCopyToEndOfFrame = true;
    }
    void AddRenderPasses(CameraRenderer& renderer, RenderingData& data) override {
        if (!enabled || !CameraNameMatches(cameraName, data.cameraData.name))
            return;
        // Enqueued late first: the injection points order them.
        handle.Init("_MarkerMask");
        // Needed for each recorded camera, because MarkerPass::FrameCleanup has put the handle
        // back to the camera target. Without it the late pass would allocate under the wrong id
        // and skip its release.
        late->attachmentHandle = handle;
        // The renderer gets raw pointers while the feature keeps ownership, so the passes must
        // outlive the recording.
        renderer.EnqueuePass(late.get());
        renderer.EnqueuePass(early.get());
    }

    std::string cameraName = "CombatCamera";
    bool enabled = true;
    int creations = 0;
    RenderTargetHandle handle;
    std::unique_ptr<MarkerPass> early, late;
};

// Reduces a frame to "origin:tag" strings in recorded order, so one comparison checks which steps
// ran and in what sequence.
std::vector<std::string> Origins(const CameraFrame& frame) {
    std::vector<std::string> out;
    for (const auto& list : frame.lists)
        out.push_back(list.origin + ":" + list.tag);
    return out;
}

TEST(CameraNameRule, IsExactCaseSensitiveAndEmptyMatchesOnlyEmpty) {
    struct Case {
        const char* setting;
        const char* camera;
        bool matches;
    };
    // The pairs include a difference in case, a trailing space and a shared prefix, so neither
    // trimming nor prefix matching would pass.
    for (const Case c :
         {Case{"CombatCamera", "CombatCamera", true}, Case{"CombatCamera", "combatcamera", false},
          Case{"CombatCamera", "CombatCamera ", false}, Case{"obj_mapCamera", "obj_map", false},
          Case{"", "", true}, Case{"", "SceneCamera", false}, Case{"SceneCamera", "", false}})
        EXPECT_EQ(CameraNameMatches(c.setting, c.camera), c.matches) << c.setting << " / " << c.camera;
}

// The late pass is queued first, yet must come out after the transparent objects, while the early
// one lands before the opaque objects. The cleanup steps close the list.
TEST(CameraRenderer, OrdersPassesAndItsOwnStepsByInjectionPoint) {
    CameraRenderer renderer;
    auto* feature = renderer.AddFeature<MarkerFeature>();
    EXPECT_EQ(feature->creations, 1);
    const CameraFrame frame = renderer.RecordCamera(CameraData::Make("CombatCamera", 1334, 750));
    EXPECT_EQ(Origins(frame), (std::vector<std::string>{
                                  "Renderer:Camera Setup",
                                  "MarkerPass:Configure",
                                  "MarkerPass:early",
                                  "Renderer:DrawOpaqueObjects",
                                  "Renderer:DrawTransparentObjects",
                                  "MarkerPass:Configure",
                                  "MarkerPass:late",
                                  "Renderer:Frame Cleanup",
                                  "Renderer:End Of Frame",
                              }));
    EXPECT_EQ(CommandBufferPool::InUse(), 0);
}

TEST(CameraRenderer, ReleasesAttachmentsAtCleanupAndEndOfFrameTargetsLast) {
    CameraRenderer renderer;
    // Leaves out the opaque and transparent steps, so the dump holds just the passes and the
    // renderer's bookkeeping.
    renderer.drawSceneObjects = false;
    renderer.AddFeature<MarkerFeature>();
    CameraData camera = CameraData::Make("CombatCamera", 1334, 750);
    camera.backgroundColor = Color(0, 0, 0, 0);
    const CameraFrame frame = renderer.RecordCamera(camera);
    // Pins the full text, and with it the order inside a list: allocate, bind, clear. The mask is
    // released in Frame Cleanup by its pass, the copy in End Of Frame by the renderer.
    EXPECT_EQ(CameraDumpText(frame),
              "camera \"CombatCamera\" 1334x750 scaled 1334x750 Default depth 24 post ortho 5\n"
              "  Renderer\n"
              "    [Camera Setup]\n"
              "      SetRenderTarget camera\n"
              "      ClearRenderTarget color depth stencil (0, 0, 0, 0)\n"
              "  MarkerPass\n"
              "    [Configure]\n"
              "      SetRenderTarget camera\n"
              "    [early]\n"
              "      SetGlobalFloat _Marker = 1\n"
              "    [Configure]\n"
              "      GetTemporaryRT _MarkerMask 444x250 Default depth 0 bilinear\n"
              "      SetRenderTarget _MarkerMask\n"
              "      ClearRenderTarget color (1, 1, 1, 1)\n"
              "    [late]\n"
              "      SetGlobalFloat _Marker = 1\n"
              "      GetTemporaryRT MarkerTempRT 667x375 Default depth 0 bilinear\n"
              "      Blit camera -> MarkerTempRT\n"
              "      SetGlobalTexture MarkerTempRT = MarkerTempRT\n"
              "  Renderer\n"
              "    [Frame Cleanup]\n"
              "      ReleaseTemporaryRT _MarkerMask\n"
              "    [End Of Frame]\n"
              "      ReleaseTemporaryRT MarkerTempRT\n");
    EXPECT_TRUE(LiveTemporaries(frame).empty());
}

TEST(CameraRenderer, CamerasAreChosenByNameAndADisabledFeatureLeavesTheNextFrameClean) {
    RenderPipeline pipeline;
    pipeline.renderer.drawSceneObjects = false;
    auto* feature = pipeline.renderer.AddFeature<MarkerFeature>();
    pipeline.RenderFrame(
        {CameraData::Make("CombatCamera", 100, 100), CameraData::Make("SceneCamera", 100, 100)});
    ASSERT_EQ(pipeline.LastFrame().cameras.size(), 2u);
    // Seven lists: camera setup, Configure and Execute for two passes, then the two cleanup steps.
    // With scene drawing on there would be nine.
    EXPECT_EQ(pipeline.LastFrame().cameras[0].lists.size(), 7u);
    // A camera without passes has nothing to release, so the cleanup steps are missing from its
    // frame altogether.
    EXPECT_EQ(Origins(pipeline.LastFrame().cameras[1]), (std::vector<std::string>{"Renderer:Camera Setup"}));

    feature->enabled = false;
    pipeline.RenderFrame({CameraData::Make("CombatCamera", 100, 100)});
    // Bound after the second RenderFrame, so it refers to the new frame and not to the one that
    // was replaced.
    const CameraFrame& next = pipeline.LastFrame().cameras[0];
    EXPECT_EQ(Origins(next), (std::vector<std::string>{"Renderer:Camera Setup"}));
    EXPECT_TRUE(LiveTemporaries(next).empty());
    EXPECT_EQ(pipeline.LastFrame().frameIndex, 1);
}

TEST(CameraRenderer, RecreatingFeaturesBuildsNewPasses) {
    CameraRenderer renderer;
    auto* feature = renderer.AddFeature<MarkerFeature>();
    const MarkerPass* before = feature->late.get();
    renderer.RecreateFeatures();
    EXPECT_EQ(feature->creations, 2);
    // The new pass is built before the assignment destroys the old one, so the two addresses
    // cannot coincide. The old pointer is compared but never followed.
    EXPECT_NE(feature->late.get(), before);
    // An inactive feature is asked about no camera.
    feature->isActive = false;
    // Three lists remain: camera setup, opaque objects and transparent objects.
    EXPECT_EQ(renderer.RecordCamera(CameraData::Make("CombatCamera", 8, 8)).lists.size(), 3u);
}

TEST(CommandBuffer, RecordsPlainDataAndPrintsOneLinePerCommand) {
    CommandBuffer cmd("tag");
    const int temp = NameId::Of("_TempTargetId");
    cmd.GetTemporaryRT(temp, TargetDescriptor{333, 187, TargetFormat::R11G11B10F, 0}, TargetFilter::Bilinear);
    {
        // The scope records BeginSample now and EndSample in its destructor, so the inner braces
        // decide which commands fall inside the sample.
        ProfilingScope scope(&cmd, "Render DualBlur Effects");
        cmd.Blit(RenderTargetIdentifier::Camera(), RenderTargetIdentifier::Temporary(temp));
        // This pointer does not lead to a real Material. Recording and printing may test it for
        // null, but must not follow it.
        cmd.Blit(RenderTargetIdentifier::Temporary(temp), RenderTargetIdentifier::Camera(),
                 reinterpret_cast<Material*>(&cmd), 1);
    }
    cmd.SetGlobalInt("addLightsCount", 3);
    cmd.SetGlobalVector("_Center", {0.5f, 0.5f, 0, 0});
    // Arrays print as their length, here [50], which keeps a command on one line.
    cmd.SetGlobalFloatArray("_Range", std::vector<float>(50));
    cmd.SetGlobalVectorArray("_Pos", std::vector<Vector4>(50));
    DrawingSettings drawing{
        {NameId::Of("MapCloud")}, SortingCriteria::CommonTransparent, reinterpret_cast<Material*>(&cmd), 0};
    FilteringSettings filtering{RenderQueueRange::transparent(), 0x4u};
    cmd.DrawRenderers(drawing, filtering);
    // Two flags clear colour and depth without stencil, unlike the renderer's own Camera Setup,
    // which prints "color depth stencil".
    cmd.ClearRenderTarget(true, true, Color(0, 0, 0, 1));
    cmd.ReleaseTemporaryRT(temp);

    std::vector<std::string> lines;
    for (const auto& c : cmd.Commands())
        lines.push_back(ToString(c));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "GetTemporaryRT _TempTargetId 333x187 R11G11B10F depth 0 bilinear",
                         "BeginSample Render DualBlur Effects",
                         "Blit camera -> _TempTargetId",
                         "Blit _TempTargetId -> camera material pass 1",
                         "EndSample Render DualBlur Effects",
                         "SetGlobalInt addLightsCount = 3",
                         "SetGlobalVector _Center = (0.5, 0.5, 0, 0)",
                         "SetGlobalFloatArray _Range [50]",
                         "SetGlobalVectorArray _Pos [50]",
                         "DrawRenderers queue 2501..5000 layers 0x00000004 rendering layers 0xFFFFFFFF tags "
                         "[MapCloud] sort transparent override pass 0",
                         "ClearRenderTarget color depth (0, 0, 0, 1)",
                         "ReleaseTemporaryRT _TempTargetId",
                     }));
    // The command is kept as a variant holding typed values, so the width can be read back without
    // parsing the text.
    EXPECT_EQ(std::get<cmd::GetTemporaryRT>(cmd.Commands()[0]).descriptor.width, 333);
}

TEST(CommandBufferPool, HandsOutClearedListsUnderTheTagAndCountsThem) {
    CommandBuffer* a = CommandBufferPool::Get("first");
    a->SetGlobalFloat("_X", 1);
    CommandBufferPool::Release(a);
    CommandBuffer* b = CommandBufferPool::Get("second");
    // The same object comes back, which shows reuse. The next two checks make sure that neither
    // its old name nor its old command survives.
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->name, "second");
    EXPECT_TRUE(b->Commands().empty());
    EXPECT_EQ(CommandBufferPool::InUse(), 1);
    CommandBufferPool::Release(b);
    EXPECT_EQ(CommandBufferPool::InUse(), 0);
}

TEST(NameId, IsStableAndReversible) {
    const int id = NameId::Of("_MapLightsMask");
    EXPECT_EQ(NameId::Of("_MapLightsMask"), id);
    EXPECT_NE(NameId::Of("_mapLightsMask"), id);
    EXPECT_EQ(NameId::NameOf(id), "_MapLightsMask");
    // An id that was never handed out gives an empty name instead of failing.
    EXPECT_EQ(NameId::NameOf(-5), "");
    // A handle that has not been initialised stands for the camera target; Init moves it to the
    // temporary with that name's id.
    RenderTargetHandle h;
    EXPECT_EQ(h.Identifier(), RenderTargetIdentifier::Camera());
    h.Init("_MapLightsMask");
    EXPECT_EQ(h.Identifier(), RenderTargetIdentifier::Temporary(id));
}

} // namespace
