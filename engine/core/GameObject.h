// GameObject: a scene object. It owns its components (the Transform first) and its
// children; a scene owns its root objects. Create objects with GameObject::Create and
// remove them with Object::Destroy (end of frame) or Object::DestroyImmediate.
//
//   GameObject* go = GameObject::Create("Hero", parent->transform());
//   auto* mover = go->AddComponent<Mover>();
//   go->SetActive(false);
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // A new object in the active scene (parent == nullptr) or under parent.
    static GameObject* Create(std::string name = "New Game Object", Transform* parent = nullptr);
    // A new object that belongs to no scene: never active until attached (documents
    // stage their objects this way).
    static std::unique_ptr<GameObject> CreateDetached(std::string name);
    // Puts a detached object under parent, or as a root of scene; it activates when
    // its new place is active.
    static GameObject* AttachDetached(std::unique_ptr<GameObject> object, GameObject* parent, Scene* scene);

    ~GameObject() override;

    Transform* transform() const { return m_transform; }
    Scene* scene() const;

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer);
    // This object and every descendant on layer (a UI built under a root joins its camera).
    void SetLayerRecursively(int layer);
    uint32_t LayerMask() const { return 1u << m_layer; }

    // Components --------------------------------------------------------------
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AddComponent(std::move(component));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive())
                return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive())
                out.push_back(t);
        return out;
    }
    // Depth first, this object before its children.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachInSubtree(includeInactive, [&found](const GameObject* go) {
            found = go->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* go = this; go; go = go->m_parent)
            if (T* t = go->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // Hierarchy ---------------------------------------------------------------
    GameObject* Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_children; }
    // Direct child by name, or nullptr.
    GameObject* FindChild(std::string_view name) const;
    // The first active object of this name in the loaded scenes; "a/b/c" finds by path
    // from a root ("/a/b" requires a to be a root).
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Calls every handler registered under method on this object's components;
    // returns how many were called.
    int SendMessage(std::string_view method, const std::string& text = {});

    // Marks the object (a root) to survive single-mode scene loads.
    void DontDestroyOnLoad();

protected:
    void DestroySelf() override;

private:
    friend class Transform;
    friend class Component;
    friend class Scene;
    friend class SceneManager;
    explicit GameObject(std::string name);

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        ForEachInSubtree(includeInactive, [&out](const GameObject* go) {
            for (T* t : go->GetComponents<T>())
                out.push_back(t);
            return true;
        });
    }
    // Calls visit(go) for this object and its descendants, depth first, parents first,
    // skipping inactive subtrees unless includeInactive, until visit returns false. On a
    // stack of its own: a hierarchy built in code can be deeper than the call stack.
    template <class Visit> void ForEachInSubtree(bool includeInactive, Visit&& visit) const {
        std::vector<const GameObject*> pending{this};
        while (!pending.empty()) {
            const GameObject* go = pending.back();
            pending.pop_back();
            if (!includeInactive && !go->m_activeInHierarchy)
                continue;
            if (!visit(go))
                return;
            for (auto it = go->m_children.rbegin(); it != go->m_children.rend(); ++it)
                pending.push_back(it->get());
        }
    }

    // Ownership moves between parents, scenes and the detached state.
    std::unique_ptr<GameObject> DetachFromOwner();
    void AttachTo(GameObject* parent, Scene* scene, std::unique_ptr<GameObject> self, int index = -1);
    void SetSceneRecursive(Scene* scene);
    void RefreshActivation();
    void PropagateActivation(bool active);
    void NotifyDestroy();
    bool ParentActive() const;

    Transform* m_transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
    GameObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroying = false;
    std::string m_tag = "Untagged";
    int m_layer = 0;
};

} // namespace engine
