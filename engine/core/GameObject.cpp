/*
 * Keeps a tree of scene objects in which each parent or scene owns its entries through unique_ptr.
 * DetachFromOwner and AttachTo move that ownership, and AttachTo then updates the scene, the
 * transform and the activation, in that order. The effective active state is cached in
 * m_activeInHierarchy and pushed down the tree when it changes, calling behaviours on the way.
 * Those callbacks may alter the tree, so the activation walk uses snapshots of references and
 * checks them again. Destruction deactivates the subtree, notifies it and marks it dead, then
 * detaches and deletes it.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {
    auto t = std::make_unique<Transform>();
    // m_components owns the Transform; this raw pointer stays valid because the entry is dropped
    // only in the destructor.
    m_transform = t.get();
    t->m_gameObject = this;
    m_components.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children and components go with their owner; they are already notified. The
    // subtree is laid out in one list first (each generation after the one above it) and
    // destroyed from the back, so descendants still go before their ancestors but a deep
    // hierarchy costs no call level per generation.
    std::vector<std::unique_ptr<GameObject>> doomed = std::move(m_children);
    m_children.clear();
    // Indexes a list that grows as it is read. With children B and C, and D under B, it becomes B,
    // C, D and is destroyed as D, C, B. Each object's own child list is empty by then, so its
    // destructor has nothing to descend into.
    for (size_t i = 0; i < doomed.size(); ++i) {
        std::vector<std::unique_ptr<GameObject>> children = std::move(doomed[i]->m_children);
        doomed[i]->m_children.clear();
        for (auto& child : children)
            doomed.push_back(std::move(child));
    }
    while (!doomed.empty())
        doomed.pop_back();
    m_components.clear();
}

std::unique_ptr<GameObject> GameObject::CreateDetached(std::string name) {
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

GameObject* GameObject::AttachDetached(std::unique_ptr<GameObject> object, GameObject* parent, Scene* scene) {
    if (!object)
        return nullptr;
    if (!parent && !scene)
        throw std::logic_error("AttachDetached needs a parent or a scene");
    // Taken before the move, which empties object.
    GameObject* raw = object.get();
    raw->AttachTo(parent, scene, std::move(object));
    return raw;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto owned = CreateDetached(std::move(name));
    GameObject* go = owned.get();
    if (parent) {
        GameObject* p = parent->gameObject();
        go->AttachTo(p, p->m_scene, std::move(owned));
        return go;
    }
    // A scene set in m_building takes precedence over the active scene.
    Scene* scene =
        SceneManager::Current().m_building ? SceneManager::Current().m_building : SceneManager::ActiveScene();
    go->AttachTo(nullptr, scene, std::move(owned));
    return go;
}

Scene* GameObject::scene() const {
    return m_scene;
}

void GameObject::SetLayer(int layer) {
    // The range keeps the shift in LayerMask within 32 bits.
    if (layer < 0 || layer > 31)
        throw std::out_of_range(fmt::format("layer {} of {} is outside 0..31", layer, Name()));
    m_layer = layer;
}

void GameObject::SetLayerRecursively(int layer) {
    // Checks the range first, so a bad layer throws before any descendant has changed.
    SetLayer(layer);
    std::vector<GameObject*> pending{this};
    while (!pending.empty()) {
        GameObject* go = pending.back();
        pending.pop_back();
        go->m_layer = layer;
        for (const auto& child : go->m_children)
            pending.push_back(child.get());
    }
}

// Under an inactive parent only the object's own flag changes; it takes effect when the parent
// becomes active.
void GameObject::SetActive(bool active) {
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    RefreshActivation();
}

// A root follows its scene's loaded state; a new detached object has neither parent nor scene and
// so counts as inactive.
bool GameObject::ParentActive() const {
    if (m_parent)
        return m_parent->m_activeInHierarchy;
    return m_scene && m_scene->m_loaded;
}

void GameObject::RefreshActivation() {
    const bool now = m_activeSelf && ParentActive() && IsAlive();
    if (now != m_activeInHierarchy)
        PropagateActivation(now);
}

// Depth first, parents before children, as a recursive walk would go, but on a stack of
// its own: the hierarchy's depth costs heap, not call stack.
void GameObject::PropagateActivation(bool active) {
    // One object whose children are still being visited: the state it was entered with, a snapshot
    // of its children and the index of the next one.
    struct Level {
        GameObject* go;
        bool active;
        std::vector<Ref<GameObject>> children;
        size_t next = 0;
    };
    std::vector<Level> levels;
    const auto enter = [&levels](GameObject* go, bool state) {
        // Set before the callbacks, so they see the new state and a nested SetActive compares
        // against it.
        go->m_activeInHierarchy = state;
        std::vector<Ref<Component>> components;
        // A snapshot, since callbacks may add or destroy components. One added during activation
        // is activated by AddComponent itself.
        components.reserve(go->m_components.size());
        for (auto& c : go->m_components)
            components.emplace_back(c.get());
        for (auto& ref : components) {
            if (go->m_activeInHierarchy != state)
                return; // a callback flipped the object again; that call finished the work
            Component* c = ref.Get();
            if (!c)
                continue;
            if (auto* b = dynamic_cast<Behaviour*>(c)) {
                if (state)
                    b->Activate();
                else
                    b->Deactivate();
            }
            // Applies to all components, not just behaviours, and comes after Deactivate.
            if (!state)
                c->StopAllTasks();
        }
        // Taken after the component callbacks, so it reflects any children they added or removed.
        std::vector<Ref<GameObject>> children;
        children.reserve(go->m_children.size());
        for (auto& child : go->m_children)
            children.emplace_back(child.get());
        levels.push_back({go, state, std::move(children)});
    };
    enter(this, active);
    while (!levels.empty()) {
        // The reference is good only until enter pushes a level and may reallocate, so each turn
        // fetches it anew.
        Level& level = levels.back();
        // Leaves the level when its children are done, or when a callback flipped the object and
        // the nested call has already handled the subtree.
        if (level.next == level.children.size() || level.go->m_activeInHierarchy != level.active) {
            levels.pop_back();
            continue;
        }
        GameObject* child = level.children[level.next++].Get();
        // A callback may have destroyed this child or moved it to another parent.
        if (!child || child->m_parent != level.go)
            continue;
        // Each child's state is worked out from its own flag too: one switched off itself stays
        // inactive when its parent activates, and its subtree is not entered.
        const bool now = child->m_activeSelf && child->ParentActive() && child->IsAlive();
        if (now != child->m_activeInHierarchy)
            enter(child, now);
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component)
        return nullptr;
    // m_transform must remain the object's one Transform.
    if (dynamic_cast<Transform*>(component.get()))
        throw std::logic_error(fmt::format("{} already has a Transform", Name()));
    Component* raw = component.get();
    raw->m_gameObject = this;
    m_components.push_back(std::move(component));
    // In an inactive object the behaviour waits for PropagateActivation to activate it.
    if (m_activeInHierarchy)
        if (auto* b = dynamic_cast<Behaviour*>(raw))
            b->Activate();
    return raw;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& child : m_children)
        if (child->IsAlive() && child->Name() == name)
            return child.get();
    return nullptr;
}

namespace {

// Splits off the root's name and leaves the rest to Transform::Find: "/a/b/c" gives first "a" and
// rest "b/c". Without a further slash the rest is empty and the root itself is meant.
GameObject* FindByPath(const std::vector<Scene*>& scenes, std::string_view path) {
    const bool rooted = path.starts_with('/');
    if (rooted)
        path.remove_prefix(1);
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Scene* scene : scenes) {
        for (GameObject* root : scene->RootObjects()) {
            if (root->Name() != first)
                continue;
            if (rest.empty())
                return root->ActiveInHierarchy() ? root : nullptr;
            if (Transform* t = root->transform()->Find(rest); t && t->gameObject()->ActiveInHierarchy())
                return t->gameObject();
        }
    }
    return nullptr;
}

// Depth first, parents before children; inactive objects hide their subtree.
template <class Pred>
void Walk(GameObject* root, Pred&& pred, std::vector<GameObject*>& out, bool firstOnly) {
    std::vector<GameObject*> pending{root};
    while (!pending.empty() && !(firstOnly && !out.empty())) {
        GameObject* go = pending.back();
        pending.pop_back();
        if (!go->ActiveInHierarchy())
            continue;
        if (pred(go))
            out.push_back(go);
        const auto& children = go->Children();
        // Pushed in reverse, so the first child is popped first and its subtree is finished before
        // its siblings.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(it->get());
    }
}

// With firstOnly, a hit makes Walk return at once for the remaining roots, so out holds at most
// one object.
template <class Pred> std::vector<GameObject*> Search(Pred&& pred, bool firstOnly) {
    std::vector<GameObject*> out;
    for (Scene* scene : SceneManager::LoadedScenes())
        for (GameObject* root : scene->RootObjects())
            Walk(root, pred, out, firstOnly);
    return out;
}

} // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos)
        return FindByPath(SceneManager::LoadedScenes(), nameOrPath);
    auto found = Search([&](GameObject* go) { return go->Name() == nameOrPath; }, true);
    return found.empty() ? nullptr : found.front();
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    auto found = Search([&](GameObject* go) { return go->m_tag == tag; }, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return Search([&](GameObject* go) { return go->m_tag == tag; }, false);
}

int GameObject::SendMessage(std::string_view method, const std::string& text) {
    // References rather than the live list, since a handler may add or destroy components.
    std::vector<Ref<Component>> components;
    for (auto& c : m_components)
        components.emplace_back(c.get());
    int called = 0;
    const std::string name(method);
    for (auto& ref : components)
        if (Component* c = ref.Get())
            if (c->HandleMessage(name, text))
                ++called;
    return called;
}

void GameObject::DontDestroyOnLoad() {
    GameObject* root = m_transform->Root()->gameObject();
    if (root != this)
        Log::Warning(
            fmt::format("DontDestroyOnLoad only works for root objects; applied to {}", root->Name()));
    Scene* target = SceneManager::DontDestroyOnLoadScene();
    // Nothing to move when the root is already there or belongs to no scene.
    if (root->m_scene == target || !root->m_scene)
        return;
    auto owned = root->DetachFromOwner();
    root->AttachTo(nullptr, target, std::move(owned));
}

// Hands the object's ownership to the caller, or returns nullptr when neither a parent nor a scene
// owns it. m_scene keeps its old value until AttachTo replaces it.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (m_parent)
        list = &m_parent->m_children;
    else if (m_scene)
        list = &m_scene->m_roots;
    if (!list)
        return nullptr;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->get() == this) {
            // Moved out before the erase, which would otherwise delete this object.
            std::unique_ptr<GameObject> self = std::move(*it);
            list->erase(it);
            // What lay below the old parent changed, though nothing there moved.
            if (m_parent)
                m_parent->m_transform->TouchSubtree();
            m_parent = nullptr;
            return self;
        }
    }
    return nullptr;
}

// A negative index, or one past the end, appends. When parent is given its scene wins over the
// scene argument; without a parent, scene must not be null.
void GameObject::AttachTo(GameObject* parent, Scene* scene, std::unique_ptr<GameObject> self, int index) {
    auto& list = parent ? parent->m_children : scene->m_roots;
    m_parent = parent;
    if (index < 0 || index > static_cast<int>(list.size()))
        list.push_back(std::move(self));
    else
        list.insert(list.begin() + index, std::move(self));
    // Must precede RefreshActivation, which reads m_scene for a root and may run callbacks that
    // expect the new place.
    SetSceneRecursive(parent ? parent->m_scene : scene);
    m_transform->TouchHierarchy();
    RefreshActivation();
}

void GameObject::SetSceneRecursive(Scene* scene) {
    std::vector<GameObject*> pending{this};
    while (!pending.empty()) {
        GameObject* go = pending.back();
        pending.pop_back();
        go->m_scene = scene;
        for (auto& child : go->m_children)
            pending.push_back(child.get());
    }
}

// Parents before children, each subtree before the next sibling's.
void GameObject::NotifyDestroy() {
    std::vector<GameObject*> pending{this};
    while (!pending.empty()) {
        GameObject* go = pending.back();
        pending.pop_back();
        // Makes a DestroySelf called from one of the callbacks below return at once.
        go->m_destroying = true;
        for (auto& c : go->m_components) {
            c->StopAllTasks();
            // A behaviour that never awoke gets no OnDestroy.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->HasAwoken() && b->IsAlive()) {
                try {
                    b->OnDestroy();
                } catch (const std::exception& e) {
                    Log::Error(fmt::format("OnDestroy on {} failed: {}", go->Name(), e.what()));
                }
            }
            // Marked only after its own OnDestroy, so the component is still alive during that
            // call, while GetComponent already passes over those handled before it.
            c->MarkDead();
        }
        go->MarkDead();
        for (auto it = go->m_children.rbegin(); it != go->m_children.rend(); ++it)
            pending.push_back(it->get());
    }
}

void GameObject::DestroySelf() {
    if (m_destroying)
        return;
    // Deactivation comes first, while the subtree is still alive, so behaviours are deactivated
    // before they receive OnDestroy.
    if (m_activeInHierarchy)
        PropagateActivation(false);
    NotifyDestroy();
    auto self = DetachFromOwner(); // deleted at the end of this scope when owned here
}

} // namespace engine
