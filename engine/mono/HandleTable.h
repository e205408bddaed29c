// HandleTable<T>: native objects that managed code refers to by number. Managed code
// keeps only the handle; the table owns the object. A managed owner that is collected
// asks for the release from its finalizer, which runs on the collector's thread: that
// release is queued and carried out on the main thread, the next time the table is
// used there (or DrainReleased is called).
//
//   HandleTable<engine::WebRequest> requests;
//   int handle = requests.Add(engine::WebRequest::Get(url));   // main thread
//   if (engine::WebRequest* r = requests.Find(handle)) r->Send();
//   requests.ReleaseLater(handle);                              // any thread
//
// Handles start at 1 (0 is "none" to managed code) and are never reused. Everything but
// ReleaseLater belongs to the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine::mono {

template <class T> class HandleTable {
public:
    // onRelease runs on the main thread for each object as it leaves the table.
    explicit HandleTable(std::function<void(T&)> onRelease = {}) : m_onRelease(std::move(onRelease)) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    int Add(std::shared_ptr<T> object) {
        DrainReleased();
        const int handle = m_next++;
        m_objects[handle] = std::move(object);
        return handle;
    }

    // nullptr for an unknown or released handle.
    T* Find(int handle) {
        DrainReleased();
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second.get();
    }

    // Main thread: the object leaves the table now.
    void Release(int handle) {
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return;
        std::shared_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        if (m_onRelease && object)
            m_onRelease(*object);
    }

    // Any thread: the object leaves the table on the main thread's next use of it.
    void ReleaseLater(int handle) {
        std::lock_guard lock(m_queueMutex);
        m_released.push_back(handle);
    }

    void DrainReleased() {
        std::vector<int> handles;
        {
            std::lock_guard lock(m_queueMutex);
            handles.swap(m_released);
        }
        for (int handle : handles)
            Release(handle);
    }

    size_t Size() const { return m_objects.size(); }

private:
    std::function<void(T&)> m_onRelease;
    std::map<int, std::shared_ptr<T>> m_objects;
    int m_next = 1;
    std::mutex m_queueMutex;
    std::vector<int> m_released; // by the collector's thread
};

} // namespace engine::mono
