// EditorMainScene: the tools' launcher scene "EditorMain" — the work folder (label,
// choose), the table tools and the map editor, close. The work folder comes from the
// preference "work_url" (or the default folder under the user's home, shown but not
// stored until chosen); choosing asks the desktop's folder picker. A cancelled picker,
// or a folder that does not exist or cannot be written, keeps the current folder and
// the stored preference and says so in the toast.
//
//   EditorMainScene* scene = EditorMainScene::Build(1600, 900);
//   scene->chooseBtn->onClick();   // what a release over the button does
#pragma once

#include "tools/scenes/ToolScene.h"

#include <string>

namespace CoolFramework {

class EditorMainScene : public ToolScene {
public:
    static constexpr const char* Name = "EditorMain";

    engine::Ref<engine::UILabel> urlTxt;
    engine::Ref<engine::UILabel> statusTxt; // what the folder's state means
    engine::Ref<engine::UIButton> closeBtn, chooseBtn, mapEditorBtn, txtEditorBtn;

    // The scene's objects for a screen of w x h pixels, in the active scene.
    static EditorMainScene* Build(int screenWidth, int screenHeight);

    void Start() override;
    // The folder picker; true when a folder was chosen and stored.
    bool OpenDirectory();
    // Shows WORKURL and what state it is in.
    void showWorkUrl();
};

} // namespace CoolFramework
