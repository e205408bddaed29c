// A played stream drawn on the headless GL device: the mesh with the surface's material
// shows the stream's frame, and the picture on screen moves from frame to frame.
#include "engine/core/Transform.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Graphics.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture2D.h"
#include "tests/livevideo/LiveVideoFixture.h"
#include "tests/support/HeadlessEngine.h"

#include <cmath>

using CoolFramework::ZegoUtils;

namespace {

class VideoSurfaceGlTest : public livevideo::testing::LiveVideoTest {
protected:
    void SetUp() override {
        LiveVideoTest::SetUp();
        device = kestrel::test::HeadlessDevice(64, 64);
    }
    void TearDown() override {
        device.reset();
        LiveVideoTest::TearDown();
    }
    // Draws the plane over the whole back buffer and reads it back.
    std::shared_ptr<engine::Texture2D> Draw(engine::MeshRenderer* renderer) {
        engine::Graphics::SetRenderTarget(nullptr);
        engine::Graphics::SetViewport({0, 0, 64, 64});
        engine::Graphics::Clear(true, true, engine::Color::Black());
        engine::Graphics::SetViewProjection(engine::Matrix4x4::Identity(), engine::Matrix4x4::Identity());
        renderer->Draw(0);
        return device->ReadBackbuffer();
    }
    std::unique_ptr<engine::GfxDevice> device;
};

TEST_F(VideoSurfaceGlTest, TheMeshShowsTheStreamsFrames) {
    auto& service = CoolFramework::LocalLiveVideoService::Instance();
    service.SetVideoSize(64, 64);
    service.AddStream("r1", {{"bob", "Bob"}, "s-bob", ""});
    ZegoUtils::CreateEngine();
    ZegoUtils::LoginRoom("alice", "Alice", "r1");
    Frames(2);
    engine::GameObject* plane = engine::GameObject::Create("plane");
    auto* renderer = plane->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(engine::Mesh::Quad(2, 2));
    auto shader = engine::Shader::Find("Unlit/Texture");
    ASSERT_TRUE(shader);
    renderer->SetMaterial(std::make_shared<engine::Material>(shader, "plane"));
    ZegoUtils::PullStream2Renderer("s-bob", plane);
    Frames(2);

    auto video = std::dynamic_pointer_cast<engine::Texture2D>(renderer->GetMaterial()->MainTexture());
    ASSERT_TRUE(video);
    auto shown = Draw(renderer);
    // The middle rows are colour bars whichever way the quad maps v; compare them.
    int matching = 0;
    for (int x = 36; x < 64; ++x) {
        const engine::Color a = shown->GetPixel(x, 32), b = video->GetPixel(x, 32),
                            c = video->GetPixel(x, 31);
        const auto near = [](engine::Color p, engine::Color q) {
            return std::fabs(p.r - q.r) < 0.06f && std::fabs(p.g - q.g) < 0.06f &&
                   std::fabs(p.b - q.b) < 0.06f;
        };
        matching += near(a, b) || near(a, c);
    }
    EXPECT_GE(matching, 26) << "the drawn row is the frame's row";

    Frames(1);
    auto next = Draw(renderer);
    EXPECT_NE(next->RawPixels(), shown->RawPixels()) << "the picture on screen moves";
}

} // namespace
