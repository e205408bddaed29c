// CommonObjectPool: inactive copies of scene-object templates kept for reuse, one
// first-in-first-out queue per template address. Copies are made through the root
// component's CreateGO and parked, inactive, under its pool node; the root component
// plugs those in with SetHost when it starts.
//
//   CommonObjectPool::CreatePool("Effect/Fire", nullptr, 0, 0, 0, 5);
//   auto* fx = CommonObjectPool::Get("Effect/Fire", parent, 0, 1, 0, true);
//   CommonObjectPool::Remove("Effect/Fire", fx);          // never twice for one object
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <deque>
#include <functional>
#include <map>
#include <string>

class CommonObjectPool {
public:
    // What the pool uses of the root component.
    struct Host {
        // A copy of the template at address, at a world position under parent (nullptr
        // when the template cannot be loaded).
        std::function<engine::GameObject*(const std::string& address, engine::Transform* parent,
                                          engine::Vector3 position)>
            CreateGO;
        // The node idle objects are parked under.
        std::function<engine::Transform*()> ObjectPool;
        // Releases everything the root component's loader holds and drops the loader.
        std::function<void()> ReleaseResLoader;
    };
    static void SetHost(Host host);

    // Address -> idle objects; the root component empties it when it starts.
    static std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> PoolDic;

    // Adds num idle copies (made under the pool node; parent is not used).
    static void CreatePool(const std::string& key, engine::Transform* parent, float x, float y, float z,
                           int num);
    // An idle copy moved under parent at local (x, y, z), or a new one at world
    // (x, y, z); active as asked. nullptr when no copy can be made.
    static engine::GameObject* Get(const std::string& key, engine::Transform* parent, float x, float y,
                                   float z, bool active);
    static void Remove(const std::string& key, engine::GameObject* obj);
    static void ClearPool(const std::string& key);
    // Destroys one idle object of a queue longer than 60.
    static void TimeClearPool(const std::string& key);
    // Destroys every idle object (the addresses stay known) and releases the root
    // component's loader.
    static void ClearAllPool();

private:
    static engine::GameObject* Create(const std::string& key, engine::Transform* parent, float x, float y,
                                      float z);
};
