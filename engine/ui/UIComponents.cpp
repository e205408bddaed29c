/*
 * Pairs each listed UI component type with a string name in ComponentRegistry. Nothing here is
 * registered until RegisterUiComponents is called, so that call has to come before these names are
 * looked up.
 */
#include "engine/ui/UIComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/TweenAlpha.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIDragDropItem.h"
#include "engine/ui/UIDragScrollView.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UIGrid.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIPopupList.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIScrollBar.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISlider.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UISpriteAnimation.h"
#include "engine/ui/UITable.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UIToggle.h"
#include "engine/ui/UIWrapContent.h"

namespace engine {

// Register takes the class as template argument and the name as separate text. The compiler does
// not compare the two, so renaming a class leaves its string, and the documents that use it,
// unchanged.
void RegisterUiComponents() {
    ComponentRegistry::Register<UIRoot>("UIRoot");
    ComponentRegistry::Register<UICamera>("UICamera");
    ComponentRegistry::Register<UIPanel>("UIPanel");
    ComponentRegistry::Register<UILabel>("UILabel");
    ComponentRegistry::Register<UISprite>("UISprite");
    ComponentRegistry::Register<UISpriteAnimation>("UISpriteAnimation");
    ComponentRegistry::Register<UITexture>("UITexture");
    ComponentRegistry::Register<UIButton>("UIButton");
    ComponentRegistry::Register<UIEventListener>("UIEventListener");
    ComponentRegistry::Register<UIInput>("UIInput");
    ComponentRegistry::Register<UIToggle>("UIToggle");
    ComponentRegistry::Register<UIPopupList>("UIPopupList");
    ComponentRegistry::Register<UIProgressBar>("UIProgressBar");
    ComponentRegistry::Register<UISlider>("UISlider");
    ComponentRegistry::Register<UIScrollBar>("UIScrollBar");
    ComponentRegistry::Register<UIScrollView>("UIScrollView");
    // The class adds no Fields override for its view, so an instance created by name starts
    // without one and searches its parents.
    ComponentRegistry::Register<UIDragScrollView>("UIDragScrollView");
    ComponentRegistry::Register<UIGrid>("UIGrid");
    ComponentRegistry::Register<UITable>("UITable");
    ComponentRegistry::Register<UIWrapContent>("UIWrapContent");
    ComponentRegistry::Register<TweenPosition>("TweenPosition");
    ComponentRegistry::Register<TweenAlpha>("TweenAlpha");
    // Covers this type only; a subclass that overrides the drag hooks needs its own Register line
    // to be created by name.
    ComponentRegistry::Register<UIDragDropItem>("UIDragDropItem");
}

} // namespace engine
