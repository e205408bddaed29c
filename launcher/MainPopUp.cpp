// The start screen's popups and progress displays: the stand-alone MainPopUp, and Main's
// start popup, copy progress, version line and download display.
#include "launcher/MainPopUp.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIEventListener.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"
#include "launcher/Main.h"
#include "launcher/SceneRefs.h"
#include "launcher/update/DataManager.h"
#include "launcher/update/HotLoadManager.h"
#include "launcher/update/UpdateChain.h"

using CoolFramework::HotLoadManager;
using launcher::SetActive;
using launcher::SetText;

namespace CoolFramework {

void MainPopUp::Start() {
    if (auto* btn = popUpBtn.Get())
        engine::UIEventListener::Get(btn)->onClick = [this](engine::GameObject*) {
            engine::Object::Destroy(gameObject());
        };
}

void MainPopUp::InitPopData(const std::string& msg, bool needBtn) {
    if (auto* label = popUpLabel.Get())
        label->SetText(msg);
    if (auto* btn = popUpBtn.Get())
        btn->SetActive(needBtn);
}

} // namespace CoolFramework

void Main::showPopUp(const std::string& msg, bool needBtn) {
    SetActive(PopUpGo, true);
    SetText(PopUpLabel, msg);
    SetActive(PopUpBtn, needBtn);
}

void Main::onClosePopUp(engine::GameObject*) {
    SetActive(PopUpGo, false);
    SetText(PopUpLabel, "");
}

void Main::ShowProgressBar(bool isShow, const std::string& showString, float value) {
    if (!isShow) {
        SetActive(Progress, false);
        return;
    }
    engine::Log::Error(fmt::format("热更：isShow：{0}，Msg：{1}", "True", showString));
    SetActive(Progress, true);
    if (auto* bar = ProgressBar.Get())
        bar->SetFillAmount(value);
    SetText(ProgressText, showString);
}

engine::Vector2 Main::GetUIRootScale() const {
    engine::Transform* parent = gameObject() ? gameObject()->transform()->Parent() : nullptr;
    if (!parent)
        return {1, 1};
    const engine::Vector3 s = parent->LocalScale();
    return {s.x, s.y};
}

void Main::FitStartScreen() {
    const float r =
        static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
    const float H = r < 0.5625f ? 720.0f / r : 1280.0f;
    if (auto* back = startBack.Get())
        back->transform()->SetLocalScale({H / 1280.0f, H / 1280.0f, 1});
    if (auto* top = topPanel.Get()) {
        auto* panel = top->GetComponent<engine::UIPanel>();
        const float h = panel ? panel->BaseClipRegion().w : 0.0f;
        const engine::Vector3 pos = top->transform()->LocalPosition();
        top->transform()->SetLocalPosition({pos.x, H * 0.5f - h * 0.5f, 0});
    }
}

void Main::setVer() {
    std::string line = "App " + DataManager::ApkVersion();
    if (!DataManager::UseLocalRes && !HotLoadManager::urlPatchFile.data.empty())
        line += " Local v" + HotLoadManager::LocalVersion.version + " Remote v" +
                HotLoadManager::urlPatchFile.data[0].version;
    SetText(banbenLab, line);
}

CoolFramework::UpdateObserver Main::UpdateDisplays() {
    const auto setBar = [this](float value) {
        if (auto* bar = progressBar.Get())
            bar->SetValue(value);
    };
    return {
        .refused = [this](const std::string& desc) { showPopUp(desc, false); },
        .answered = [this] { ShowProgressBar(false, "", 0); },
        .upToDate = [this] { HandOver(); },
        .listed =
            [this, setBar] {
                setVer();
                setBar(0);
                SetText(progressLabel, fmt::format("({}%)", 0));
            },
        .downloadShown = [this] { SetActive(loadingUI, true); },
        .maskDone = [this] { SetActive(videoMask, false); },
        .requesting =
            [this](int32_t index, int32_t count) {
                SetText(inPregressLab, fmt::format("正在下载({}/{})", index, count));
            },
        .progress =
            [this, setBar](const CoolFramework::DownloadProgress& p) {
                SetText(desLabel, fmt::format("{:.2f}M/{:.2f}M", p.megabytes, p.totalMegabytes));
                setBar(p.fraction);
                SetText(progressLabel, fmt::format("({:.2f}%)", p.percent));
                SetText(speed, fmt::format("{:.2f}MB/S", p.speed));
            },
        .downloaded =
            [this] {
                SetText(inPregressLab, "资源加载中...");
                SetText(progressLabel, fmt::format("({}%)", 100));
            },
        .failed = [this](const std::string& what) { showPopUp(what, false); },
    };
}
