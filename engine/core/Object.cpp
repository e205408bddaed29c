/*
 * Gives objects an id and a life record, and keeps a mutex-guarded map from id to object that the
 * constructor fills and the destructor empties. Dying and being freed are separate steps: marking
 * an object dead hides it from lookups and weak handles, while its map entry stays until the
 * destructor runs.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace engine {
namespace {

// Assets may be made on worker threads, so the registry is guarded.
std::atomic<int> g_nextInstanceId{1};
std::mutex g_registryMutex;

// Built on first call, so an object constructed during static initialization elsewhere still finds
// a usable map.
std::unordered_map<int, Object*>& Registry() {
    static std::unordered_map<int, Object*> registry;
    return registry;
}

} // namespace

Object::Object(std::string name)
    : m_instanceId(g_nextInstanceId++), m_name(std::move(name)), m_life(std::make_shared<ObjectLife>()) {
    m_life->object = this;
    std::lock_guard lock(g_registryMutex);
    Registry()[m_instanceId] = this;
}

Object::~Object() {
    m_life->alive = false;
    m_life->object = nullptr;
    std::lock_guard lock(g_registryMutex);
    Registry().erase(m_instanceId);
}

Object* Object::FindByInstanceId(int id) {
    std::lock_guard lock(g_registryMutex);
    auto it = Registry().find(id);
    if (it == Registry().end() || !it->second->IsAlive())
        return nullptr;
    return it->second;
}

// Counts map entries, so an object marked dead but not yet freed is still included.
size_t Object::LiveCount() {
    std::lock_guard lock(g_registryMutex);
    return Registry().size();
}

void Object::MarkDead() {
    m_life->alive = false;
}

void Object::DestroySelf() {
    MarkDead();
}

void Object::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->IsAlive() || object->m_destroyQueued)
        return;
    Engine* engine = Engine::Current();
    if (!engine) {
        DestroyImmediate(object);
        return;
    }
    // Set before queueing, so a second Destroy returns early and the first delay stands.
    object->m_destroyQueued = true;
    engine->QueueDestroy(object, delaySeconds);
}

void Object::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive())
        return;
    object->DestroySelf();
}

} // namespace engine
