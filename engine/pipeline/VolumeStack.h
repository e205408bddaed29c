// VolumeStack: one component of every registered volume type, holding the blended
// values of a frame. Features and passes fetch their component from the stack when
// they are created and read it every frame; game code writes plain fields directly on
// the stack's components.
#pragma once

#include "engine/pipeline/VolumeComponent.h"

#include <memory>
#include <typeindex>
#include <vector>

namespace engine {

class VolumeStack {
public:
    // The stack's component of type T, or nullptr when T is not registered.
    template <class T> T* GetComponent() { return static_cast<T*>(GetComponent(typeid(T))); }
    VolumeComponent* GetComponent(std::type_index type);

    // Puts every parameter the components were built with back to its default and
    // clears its override flag.
    void ResetToDefaults();
    // Adds components for types registered since the stack was built.
    void Refresh();

    struct Slot {
        std::type_index type;
        std::unique_ptr<VolumeComponent> component;
        std::unique_ptr<VolumeComponent> defaults;
    };
    const std::vector<Slot>& Slots() const { return m_slots; }

private:
    std::vector<Slot> m_slots;
};

} // namespace engine
