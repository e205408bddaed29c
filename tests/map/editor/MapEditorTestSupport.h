// The map editor scene headless, for the view and flow suites: a device, an engine on a
// manual clock, the scene at 1600 x 900, the editor state pointed at a temporary map
// directory, scripted file choosers, and helpers that press and drag on cells through
// the real UI camera.
#pragma once

#include "map/MapDataManager.h"
#include "map/editor/CreatePop.h"
#include "map/editor/MapEditorScene.h"
#include "map/editor/MapEditorView.h"
#include "tests/support/HeadlessEngineFixture.h"
#include "tools/dialogs/FileDialogs.h"
#include "tools/dialogs/ScriptedDialogs.h"
#include "ui/MsgManager.h"
#include "ui/Toast.h"
#include "ui/UIManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/GfxDevice.h"
#include "engine/gfx/ImageCodec.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UITexture.h"

#include "../TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace maptest {

// A picture of w x h pixels in one colour, written as PNG.
inline std::string WritePicture(const std::string& path, int w, int h,
                                engine::Color c = {0.3f, 0.5f, 0.3f, 1}) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Channels are cut, not rounded: 0.3 gives 76. The alpha of c is not used; the picture is
        // opaque throughout.
        rgba[i] = static_cast<uint8_t>(c.r * 255);
        rgba[i + 1] = static_cast<uint8_t>(c.g * 255);
        rgba[i + 2] = static_cast<uint8_t>(c.b * 255);
        rgba[i + 3] = 255;
    }
    if (!engine::image::WritePng(path, w, h, rgba.data()))
        throw std::runtime_error("cannot write " + path);
    return path;
}

// The stream is a temporary, closed at the end of its statement, so the file is complete when the
// caller gets the path back.
inline std::string WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A file that cannot be opened reads as an empty string, so a caller that needs the file has to
// check for that.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MapEditorFixture : public kestrel::test::HeadlessEngineFixture {
protected:
    static constexpr int kWidth = 1600, kHeight = 900;

    void SetUp() override {
        Open(kWidth, kHeight, {.screenWidth = kWidth, .screenHeight = kHeight});
        engine::Paths::Configure({.persistentDataPath = dir.path()});
        Map::MapDataManager& state = Map::MapDataManager::Instance();
        state.MapDictionary = dir.path() + "/Map/";
        state.MainLevel = state.SecondLevel = -1;
        state.SetGridWidth(0);
        state.SetGridHeight(0);
        state.GridDataDictionary.reset();
        state.RegionDataDictionary.reset();
        state.BgFilePath.clear();
        dialogs = std::make_shared<CoolFramework::ScriptedDialogs>();
        CoolFramework::FileDialogs::Install(dialogs);
        scene = Map::MapEditorScene::Build(kWidth, kHeight);
        view = scene.view;
        Step();
    }
    void TearDown() override {
        engine.reset();
        for (int name = 0; name <= 13; ++name)
            Map::MsgManager::Instance().UnRegister(static_cast<Map::MsgName>(name));
        CoolFramework::FileDialogs::Install(nullptr);
        HeadlessEngineFixture::TearDown();
    }

    void Step(int frames = 1) { engine->StepFrames(frames); }

    // A new map through the create popup: the chooser answers with picture.
    void CreateMap(const std::string& picture, const std::string& width = "60") {
        view->OnCreateClicked();
        dialogs->Answers.push_back(picture);
        scene.createPop->OnBgSelectClicked();
        scene.createPop->widthInput->SetValue(width);
        ASSERT_TRUE(scene.createPop->OnSureClicked()) << ToastText();
        Step();
        ShowPictureBottom();
    }
    // A map opens on the top of its picture; the suites paint near its bottom-left corner.
    void ShowPictureBottom() {
        view->verticalScrollBar->SetValue(1);
        Step();
    }

    std::string ToastText() const {
        // A hidden toast reads as empty, so comparing with an empty string asks that no toast is
        // up.
        return scene.toast->gameObject()->ActiveSelf() ? scene.toast->mTextToast->Text() : "";
    }

    // The screen point (pixels, bottom-left origin) over a cell's centre; a centre on the
    // picture's edge is taken a quarter pixel inside, where the picture takes the press.
    engine::Vector2 ScreenOfCell(int x, int y) const {
        engine::Vector2 c = view->getCenterPointByWordPoint({static_cast<float>(x), static_cast<float>(y)});
        const float w = static_cast<float>(view->bgTexture->Width()),
                    h = static_cast<float>(view->bgTexture->Height());
        c = {std::clamp(c.x, 0.25f, std::max(0.25f, w - 0.25f)),
             std::clamp(c.y, 0.25f, std::max(0.25f, h - 0.25f))};
        const engine::Vector3 world = view->bgTexture->transform()->TransformPoint({c.x, c.y, 0});
        const engine::Vector3 screen = scene.ui.camera->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }
    void ClickCell(int x, int y) {
        scene.ui.uiCamera->InjectClick(ScreenOfCell(x, y));
        Step();
    }
    // Press on the first cell, move over each further one, release on the last.
    void DragCells(const std::vector<std::pair<int, int>>& cells) {
        scene.ui.uiCamera->InjectMouseDown(ScreenOfCell(cells.front().first, cells.front().second));
        Step();
        for (size_t i = 1; i < cells.size(); ++i) {
            scene.ui.uiCamera->InjectMouseMove(ScreenOfCell(cells[i].first, cells[i].second));
            Step();
        }
        scene.ui.uiCamera->InjectMouseUp(ScreenOfCell(cells.back().first, cells.back().second));
        Step();
    }

    const Map::GridData& Cell(int x, int y) const {
        // Needs a map, since SetUp leaves the dictionary null. Cells are keyed by their world
        // point, so x 2 and y 0 give "2_0".
        const Map::GridData* cell = Map::MapDataManager::Instance().GridDataDictionary->Find(
            std::to_string(x) + "_" + std::to_string(y));
        if (!cell)
            throw std::runtime_error("no cell");
        return *cell;
    }

    TempDir dir;
    std::shared_ptr<CoolFramework::ScriptedDialogs> dialogs;
    Map::MapEditorScene scene;
    Map::MapEditorView* view = nullptr;
};

} // namespace maptest
