// Toast: the short-message window. Opening it shows the text, moves it and fades it;
// it closes itself when the move ends.
#pragma once

#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/UILabel.h"
#include "ui/UIBase.h"

namespace Map {

class Toast : public UIBase {
public:
    engine::Ref<engine::UILabel> mTextToast;
    engine::Ref<engine::TweenPosition> mTweenPosition;
    engine::Ref<engine::TweenAlpha> mTweenAlpha;

    Toast() { SetUILayer(UILayer::Toast); }
    UILayer GetUILayer() const override { return UILayer::Toast; }
    // uiData: the message (std::string or const char*).
    void InitData(const std::any& uiData) override;
    void Fields(engine::FieldArchive& archive) override;

private:
    void OnFinish();
};

} // namespace Map
