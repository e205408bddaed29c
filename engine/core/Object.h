// engine::Object is the base of everything with an identity: scene objects, components
// and assets. Each has an instance id and a name. Ref<T> is a weak handle that reads as
// empty once the object is destroyed, which is how pools, message handlers and caches
// test that something "still exists".
//
//   engine::Ref<GameObject> hero = go;   ...   if (hero) hero->SetActive(false);
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class Object;

// Shared between an object and every Ref to it; outlives the object.
struct ObjectLife {
    Object* object = nullptr;
    bool alive = true;
};

class Object {
public:
    explicit Object(std::string name = {});
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return m_instanceId; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    bool IsAlive() const { return m_life->alive; }
    const std::shared_ptr<ObjectLife>& Life() const { return m_life; }

    // The live object with this id, or nullptr.
    static Object* FindByInstanceId(int id);
    // Number of live objects (tests check that nothing leaked or lingered).
    static size_t LiveCount();

    // Destroys at the end of the current frame (scene objects and components) or at
    // once when no frame loop runs. Destroying twice is harmless.
    static void Destroy(Object* object, float delaySeconds = 0);
    // Destroys now: scene objects get OnDisable/OnDestroy and leave their parent.
    static void DestroyImmediate(Object* object);

protected:
    // Called once by DestroyImmediate. Scene objects detach and delete themselves;
    // assets release what they hold. The default only marks the object dead.
    virtual void DestroySelf();
    void MarkDead();

private:
    friend class Engine;
    int m_instanceId;
    std::string m_name;
    std::shared_ptr<ObjectLife> m_life;
    bool m_destroyQueued = false;
};

// A weak handle to an Object of type T.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_ptr(object) {
        if (object)
            m_life = static_cast<const Object*>(object)->Life();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return m_life && m_life->alive ? m_ptr : nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p)
            throw std::logic_error("Ref: the object has been destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True for a handle that was set to an object, even a destroyed one.
    bool WasAssigned() const { return m_ptr != nullptr; }
    void Reset() {
        m_ptr = nullptr;
        m_life.reset();
    }
    bool operator==(const Ref& o) const { return m_ptr == o.m_ptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<ObjectLife> m_life;
};

} // namespace engine
