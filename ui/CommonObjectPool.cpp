/*
 * Idle objects wait in one queue per key: Remove appends at the back and Get takes from the front,
 * so the object idle longest is reused first. When a queue has nothing usable, Get falls back to
 * Create, which goes through the host's CreateGO. SetHost therefore has to run first; until then
 * Create yields nullptr and CreatePool adds nothing.
 */
#include "ui/CommonObjectPool.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

namespace {
CommonObjectPool::Host& TheHost() {
    static CommonObjectPool::Host host;
    return host;
}

engine::Transform* PoolNode() {
    auto& host = TheHost();
    return host.ObjectPool ? host.ObjectPool() : nullptr;
}
} // namespace

std::map<std::string, std::deque<engine::Ref<engine::GameObject>>> CommonObjectPool::PoolDic;

void CommonObjectPool::SetHost(Host host) {
    TheHost() = std::move(host);
}

engine::GameObject* CommonObjectPool::Create(const std::string& key, engine::Transform* parent, float x,
                                             float y, float z) {
    auto& host = TheHost();
    return host.CreateGO ? host.CreateGO(key, parent, {x, y, z}) : nullptr;
}

void CommonObjectPool::CreatePool(const std::string& key, engine::Transform*, float x, float y, float z,
                                  int num) {
    auto& queue = PoolDic[key];
    for (int i = 0; i < num; ++i) {
        // A failed copy is skipped rather than queued, so asking for 5 with 2 failures adds 3.
        engine::GameObject* go = Create(key, PoolNode(), x, y, z);
        if (!go)
            continue;
        go->SetActive(false);
        queue.emplace_back(go);
    }
}

engine::GameObject* CommonObjectPool::Get(const std::string& key, engine::Transform* parent, float x, float y,
                                          float z, bool active) {
    engine::GameObject* go = nullptr;
    auto it = PoolDic.find(key);
    if (it != PoolDic.end() && !it->second.empty()) {
        // The reference is copied out because pop_front destroys the queue's own element.
        engine::Ref<engine::GameObject> idle = it->second.front();
        it->second.pop_front();
        // An idle object may have been destroyed while it was queued. Its dead entry is dropped
        // and a new copy takes its place, without trying the next entry.
        if (idle) {
            go = idle.Get();
            go->transform()->SetParent(parent, true);
            // Set after SetParent, since a local position is relative to the new parent.
            go->transform()->SetLocalPosition({x, y, z});
        } else {
            engine::Log::Error("对象池错误");
            go = Create(key, parent, x, y, z);
        }
        engine::Log::Info("对象池取1：" + key);
    } else {
        engine::Log::Info("对象池取2：" + key);
        go = Create(key, parent, x, y, z);
    }
    if (go)
        go->SetActive(active);
    return go;
}

void CommonObjectPool::Remove(const std::string& key, engine::GameObject* obj) {
    auto& queue = PoolDic[key];
    if (!obj)
        return;
    obj->transform()->SetParent(PoolNode(), true);
    queue.emplace_back(obj);
    obj->SetActive(false);
}

void CommonObjectPool::ClearPool(const std::string& key) {
    auto it = PoolDic.find(key);
    if (it == PoolDic.end())
        return;
    for (auto& obj : it->second)
        engine::Object::Destroy(obj.Get());
    it->second.clear();
}

void CommonObjectPool::TimeClearPool(const std::string& key) {
    auto it = PoolDic.find(key);
    if (it == PoolDic.end() || it->second.size() <= 60)
        return;
    // Each call removes at most one object: a queue of 61 drops to 60, and further calls leave it
    // there.
    engine::Ref<engine::GameObject> obj = it->second.front();
    it->second.pop_front();
    engine::Object::Destroy(obj.Get());
    engine::Log::Error(fmt::format("对象池里删一个、还剩{0}", it->second.size()));
}

void CommonObjectPool::ClearAllPool() {
    // Objects handed out by Get are in no queue, so they are not destroyed here.
    for (auto& [key, queue] : PoolDic) {
        for (auto& obj : queue)
            engine::Object::Destroy(obj.Get());
        queue.clear();
    }
    if (auto& release = TheHost().ReleaseResLoader)
        release();
}
