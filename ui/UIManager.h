// UIManager: opens and closes the editor's windows by name and layer. Windows are
// prepared in the scene as direct children of three layer roots and registered once,
// when the manager wakes. Opening a view closes the other views and every pop-up.
//
//   auto* pop = Map::UIManager::Instance()->OpenUI<SavePop>(mapId);
//   Map::UIManager::Instance()->OpenUI<Map::Toast>(std::string("保存成功"));
//   Map::UIManager::Instance()->CloseUI<SavePop>();
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/FieldArchive.h"
#include "engine/core/GameObject.h"
#include "engine/core/ImageDecode.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/TypeName.h"
#include "ui/UIBase.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {
class Texture2D;
class UIRoot;
} // namespace engine

namespace Map {

class UIManager : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> mViewTrans;
    engine::Ref<engine::Transform> mPopTrans;
    engine::Ref<engine::Transform> mToastTrans;
    std::map<std::string, engine::Ref<engine::GameObject>> mPanelsDictionary;
    engine::Ref<engine::UIRoot> mUIRoot;

    // The manager in the scene, found on first use and kept across scene changes.
    static UIManager* Instance();

    template <class T> T* OpenUI(const std::any& data = {}) {
        UIBase* window = Open(engine::SimpleTypeName<T>(), data);
        return window ? window->gameObject()->template GetComponent<T>() : nullptr;
    }
    template <class T> T* GetPanel() const {
        auto it = mPanelsDictionary.find(engine::SimpleTypeName<T>());
        if (it == mPanelsDictionary.end() || !it->second)
            return nullptr;
        return it->second->template GetComponent<T>();
    }
    template <class T> void CloseUI() { CloseUI(engine::SimpleTypeName<T>()); }
    UIBase* Open(const std::string& name, const std::any& data);
    void CloseUI(const std::string& name);
    void CloseAll(const std::string& keep);
    void CloseAllView(const std::string& keep);
    void CloseAllPop(const std::string& keep);
    // The screen in UI units: (width, height), each rounded up.
    std::pair<int, int> GetViewSize() const;
    static std::pair<int, int> ViewSizeFor(int activeHeight, int screenWidth, int screenHeight);
    // Calls back after delay seconds of game time.
    engine::TaskHandle Wait(float delay, std::function<void()> callback);
    // Fetches a texture; the callback is skipped when the request fails at the network level.
    // A body that is no picture, or one of more than PixelBudget pixels, logs why and calls
    // back with no texture.
    engine::TaskHandle DownloadTexture(const std::string& url,
                                       std::function<void(std::shared_ptr<engine::Texture2D>)> callback);

    void Awake() override;
    void OnDestroy() override;
    void Fields(engine::FieldArchive& archive) override;

    // The most pixels a downloaded texture may declare; handed down by whoever makes the UI.
    int64_t PixelBudget = engine::image::kDefaultPixelBudget;

private:
    void CloseChildren(engine::Transform* root, const std::string& keep);
    static inline engine::Ref<UIManager> mInstance;
};

// Registers UIManager and Toast for scene documents.
void RegisterWindowComponents();

} // namespace Map
