// MonoSingleton<T>: a component with one instance, found in the scene or made on first
// use on an object named after T that survives scene changes.
//
//   class AudioHub : public CoolFramework::MonoSingleton<AudioHub> { ... };
//   AudioHub::Instance()->Play(...);
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Find.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeName.h"

namespace CoolFramework {

template <class T> class MonoSingleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (T* stored = mInstance.Get())
            return stored;
        auto found = engine::FindObjectsOfType<T>();
        if (!found.empty())
            mInstance = found.front();
        if (found.size() > 1) {
            engine::Log::Warning("More than 1");
        } else if (found.empty()) {
            const std::string name = engine::SimpleTypeName<T>();
            engine::Log::Info(fmt::format("Instance Name: {0}", name));
            engine::GameObject* go = engine::GameObject::Find(name);
            if (!go)
                go = engine::GameObject::Create(name);
            mInstance = go->AddComponent<T>();
            go->DontDestroyOnLoad();
            engine::Log::Info(fmt::format("Add New Singleton {0} in Game!", name));
        } else {
            engine::Log::Info(fmt::format("Already exist: {0}", found.front()->gameObject()->Name()));
        }
        return mInstance.Get();
    }

    // Clears the stored instance; overriders call this.
    void OnDestroy() override {
        if (mInstance.Get() == static_cast<T*>(this))
            mInstance.Reset();
    }

protected:
    static inline engine::Ref<T> mInstance;
};

} // namespace CoolFramework
