// The start scene drawn on a headless device of a tall phone (1080 x 2400): the fitted
// background fills the screen, the popup shows in the middle and goes away when closed.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/Texture2D.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIWidget.h"
#include "launcher/Main.h"
#include "launcher/StartScene.h"
#include "tests/support/HeadlessEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Color;

class StartScreenRenderTest : public kestrel::test::HeadlessEngineFixture {
protected:
    void SetUp() override {
        Open(1080, 2400, {.screenWidth = 1080, .screenHeight = 2400});
        main = BuildStartScene();
        main->SetEnabled(false); // the screen only; no copy or patch check
        // The background picture comes with the content; a white one shows the tint.
        main->startBack.Get()->GetComponent<engine::UITexture>()->SetMainTexture(engine::Texture2D::White());
        Tint(main->startBack.Get(), {0.1f, 0.2f, 0.8f, 1});
        Tint(main->PopUpGo.Get(), {0.9f, 0.1f, 0.1f, 1});
        main->videoMask.Get()->SetActive(false);
    }
    static void Tint(engine::GameObject* go, Color c) { go->GetComponent<engine::UIWidget>()->SetColor(c); }
    Color Render(int x, int y) {
        engine->StepFrames(1);
        engine::Camera::RenderAll();
        frame = device->ReadBackbuffer();
        return frame->GetPixel(x, y); // y = 0: the top row
    }
    static bool Near(Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.05f && std::fabs(a.g - b.g) < 0.05f && std::fabs(a.b - b.b) < 0.05f;
    }

    std::shared_ptr<engine::Texture2D> frame;
    Main* main = nullptr;
};

TEST_F(StartScreenRenderTest, FittedBackgroundFillsATallScreenAndThePopupComesAndGoes) {
    const Color blue{0.1f, 0.2f, 0.8f, 1}, red{0.9f, 0.1f, 0.1f, 1};
    // Unfitted, the 1280-unit background leaves the top of a 1600-unit screen bare.
    main->PopUpGo.Get()->SetActive(false);
    EXPECT_FALSE(Near(Render(540, 60), blue));
    main->FitStartScreen();
    EXPECT_TRUE(Near(Render(540, 60), blue));
    EXPECT_TRUE(Near(frame->GetPixel(8, 2390), blue));
    EXPECT_TRUE(Near(frame->GetPixel(540, 1200), blue));

    main->showPopUp("网络异常，请稍后重试", true);
    EXPECT_TRUE(Near(Render(540 - 380, 1200 + 60), red)); // in the 560 x 320 box, below the text
    EXPECT_TRUE(Near(frame->GetPixel(540, 600), blue));
    int textPixels = 0; // the label's line, 40 units above the middle
    for (int y = 1120; y < 1160; ++y)
        for (int x = 100; x < 980; ++x)
            textPixels += frame->GetPixel(x, y).g > 0.7f ? 1 : 0;
    EXPECT_GT(textPixels, 300);
    main->onClosePopUp(main->PopUpBtn.Get());
    EXPECT_TRUE(Near(Render(540 - 380, 1200 + 60), blue));
    EXPECT_TRUE(log->Texts(engine::LogLevel::Error).empty());
}

} // namespace
