/*
 * Keeps a table of window objects keyed by object name and switches windows on and off through it.
 * Awake fills the table from the layer roots, so opening or closing by name finds nothing before
 * it has run. Opening checks the window's layer, closes competing windows through the same name
 * lookup, activates the object and then hands it its data. A toast ends by coming back through the
 * manager to be deactivated. Delayed callbacks and texture downloads run as coroutines started on
 * the manager.
 */
#include "ui/UIManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/gfx/Texture2D.h"
#include "engine/net/DownloadHandler.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/UIRoot.h"
#include "ui/Toast.h"

#include <cmath>

namespace Map {

UIManager* UIManager::Instance() {
    if (UIManager* m = mInstance.Get())
        return m;
    UIManager* found = engine::FindObjectOfType<UIManager>(true);
    if (!found)
        return nullptr;
    // Caching here, before Awake may have run, means Awake finds mInstance set and leaves it
    // alone; that is why both places must call DontDestroyOnLoad.
    mInstance = found;
    found->gameObject()->DontDestroyOnLoad();
    return found;
}

void UIManager::Awake() {
    // The manager that is Instance lives across scene changes however it became so.
    if (!mInstance) {
        mInstance = this;
        gameObject()->DontDestroyOnLoad();
    }
    // All three layers share one table, so a name must be unique across them, not just within its
    // root. OpenUI<T> looks up T's simple type name, so the window object for Toast has to be
    // named "Toast".
    mPanelsDictionary.clear();
    mUIRoot = engine::UIRoot::Find();
    for (engine::Transform* root : {mViewTrans.Get(), mPopTrans.Get(), mToastTrans.Get()}) {
        if (!root)
            continue;
        for (int i = 0; i < root->ChildCount(); ++i) {
            engine::GameObject* window = root->GetChild(i)->gameObject();
            auto [it, added] = mPanelsDictionary.emplace(window->Name(), window);
            if (!added)
                throw std::runtime_error(fmt::format("two windows are named {}", window->Name()));
        }
    }
}

void UIManager::OnDestroy() {
    // A second manager being destroyed must not clear the reference to the one in use.
    if (mInstance.Get() == this)
        mInstance.Reset();
}

UIBase* UIManager::Open(const std::string& name, const std::any& data) {
    auto it = mPanelsDictionary.find(name);
    engine::GameObject* window = it == mPanelsDictionary.end() ? nullptr : it->second.Get();
    if (!window) {
        engine::Log::Warning("NO UI " + name);
        return nullptr;
    }
    UIBase* ui = window->GetComponent<UIBase>();
    if (!ui) {
        engine::Log::Warning("NO UI " + name);
        return nullptr;
    }
    // Only a view displaces other windows; pop-ups and toasts open on top. Passing its own name
    // spares a view that is already open from being switched off and initialised again.
    if (ui->GetUILayer() == UILayer::View)
        CloseAll(name);
    // InitData runs only on the change from inactive to active, so opening a window that is
    // already showing ignores the new data.
    if (!window->ActiveSelf()) {
        window->SetActive(true);
        ui->InitData(data);
    }
    return ui;
}

void UIManager::CloseUI(const std::string& name) {
    auto it = mPanelsDictionary.find(name);
    if (it == mPanelsDictionary.end() || !it->second) {
        engine::Log::Warning("NO UI " + name);
        return;
    }
    it->second->SetActive(false);
}

void UIManager::CloseAll(const std::string& keep) {
    CloseAllView(keep);
    CloseAllPop(keep);
}

void UIManager::CloseAllView(const std::string& keep) {
    CloseChildren(mViewTrans.Get(), keep);
}

void UIManager::CloseAllPop(const std::string& keep) {
    CloseChildren(mPopTrans.Get(), keep);
}

void UIManager::CloseChildren(engine::Transform* root, const std::string& keep) {
    if (!root)
        return;
    // Names are gathered first, so the closing loop doesn't depend on the child list staying
    // unchanged. A child absent from the table only yields CloseUI's warning.
    std::vector<std::string> names;
    for (int i = 0; i < root->ChildCount(); ++i)
        names.push_back(root->GetChild(i)->gameObject()->Name());
    for (const std::string& name : names)
        if (name != keep)
            CloseUI(name);
}

// The cast keeps the division from truncating to an integer. For activeHeight 540 on a 1365 x 1080
// screen, scale is 0.5 and 682.5 rounds up, giving 683 x 540.
std::pair<int, int> UIManager::ViewSizeFor(int activeHeight, int screenWidth, int screenHeight) {
    const double scale = static_cast<double>(activeHeight) / screenHeight;
    return {static_cast<int>(std::ceil(scale * screenWidth)),
            static_cast<int>(std::ceil(scale * screenHeight))};
}

std::pair<int, int> UIManager::GetViewSize() const {
    // Without a UI root the scale becomes 1 and the result is the screen size itself.
    const int activeHeight = mUIRoot ? mUIRoot->ActiveHeight() : engine::Screen::Height();
    return ViewSizeFor(activeHeight, engine::Screen::Width(), engine::Screen::Height());
}

engine::TaskHandle UIManager::Wait(float delay, std::function<void()> callback) {
    // The lambda captures nothing and takes its values as parameters, because those are copied
    // into the coroutine frame; captures would die with the temporary lambda while the coroutine
    // is still suspended.
    return StartTask(
        [](float d, std::function<void()> cb) -> engine::Task {
            co_await engine::WaitSeconds(d);
            if (cb)
                cb();
        }(delay, std::move(callback)),
        "UIManager.Wait");
}

engine::TaskHandle
UIManager::DownloadTexture(const std::string& url,
                           std::function<void(std::shared_ptr<engine::Texture2D>)> callback) {
    return StartTask(
        [](std::string address, std::function<void(std::shared_ptr<engine::Texture2D>)> cb,
           int64_t budget) -> engine::Task {
            auto handler = std::make_shared<engine::DownloadHandlerTexture>(budget);
            auto request = engine::WebRequest::Get(address);
            request->SetDownloadHandler(handler);
            request->Send();
            co_await engine::WaitFor(request);
            // Only a connection error ends here; other failed results go on and are judged by
            // whether the body gave pixels.
            if (request->Result() == engine::WebRequestResult::ConnectionError || !cb)
                co_return;
            std::shared_ptr<engine::Texture2D> texture;
            if (!handler->Error().empty())
                engine::Log::Error(fmt::format("texture {}: {}", address, handler->Error()));
            if (!handler->Pixels().empty()) {
                texture = std::make_shared<engine::Texture2D>(handler->Width(), handler->Height(), address);
                texture->SetPixels32(handler->Width(), handler->Height(), handler->Pixels());
                texture->Apply();
            }
            // The texture is null when no pixels were decoded, so callbacks must check it.
            cb(texture);
        }(url, std::move(callback), PixelBudget),
        "UIManager.DownloadTexture");
}

void UIManager::Fields(engine::FieldArchive& archive) {
    Behaviour::Fields(archive);
    archive.Reference("mViewTrans", mViewTrans);
    archive.Reference("mPopTrans", mPopTrans);
    archive.Reference("mToastTrans", mToastTrans);
}

void UIBase::CloseSelf() {
    if (UIManager* manager = UIManager::Instance())
        manager->CloseUI(gameObject()->Name());
}

void Toast::InitData(const std::any& uiData) {
    std::string text;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so data of
    // another type shows an empty text.
    if (const auto* s = std::any_cast<std::string>(&uiData))
        text = *s;
    else if (const auto* c = std::any_cast<const char*>(&uiData))
        text = *c;
    if (mTextToast)
        mTextToast->SetText(text);
    if (mTweenPosition)
        mTweenPosition->ResetToBeginning();
    if (mTweenAlpha)
        mTweenAlpha->ResetToBeginning();
    if (mTweenPosition)
        mTweenPosition->PlayForward();
    if (mTweenAlpha)
        mTweenAlpha->PlayForward();
    // The position tween alone decides when the toast closes. The callback holds a Ref and tests
    // it, since the toast may be gone by the time the tween ends.
    if (mTweenPosition)
        mTweenPosition->onFinished.AddOnce("Toast.OnFinish", [self = engine::Ref<Toast>(this)] {
            if (self)
                self->OnFinish();
        });
}

void Toast::OnFinish() {
    CloseSelf();
}

void Toast::Fields(engine::FieldArchive& archive) {
    UIBase::Fields(archive);
    archive.Reference("mTextToast", mTextToast);
    archive.Reference("mTweenPosition", mTweenPosition);
    archive.Reference("mTweenAlpha", mTweenAlpha);
}

void RegisterWindowComponents() {
    engine::ComponentRegistry::Register<UIManager>("UIManager");
    engine::ComponentRegistry::Register<Toast>("Toast");
}

} // namespace Map
