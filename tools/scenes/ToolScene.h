// ToolScene: what each of the table tools' scenes is — a behaviour on the scene's object
// under the UI root it was built with (SceneKit::Root), with the toast that shows its
// messages. A scene derives from it and adds its own widgets; SceneKit declares the
// widget types they are held by.
//
//   class TxtMainScene : public ToolScene { ... engine::Ref<engine::UIButton> backBtn; };
//   scene->ui = SceneKit::Root("TxtMainRoot", w, h);
//   scene->toast = SceneKit::Toast(scene->ui.root, SceneKit::Extent(w, h));
#pragma once

#include "tools/scenes/SceneKit.h"

#include "engine/core/Behaviour.h"
#include "engine/ui/UIRoot.h"

namespace CoolFramework {

class ToolScene : public engine::Behaviour {
public:
    engine::UIRoot::Setup ui;
    engine::Ref<SceneToast> toast;
};

} // namespace CoolFramework
