// Finding components across the loaded scenes.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <vector>

namespace engine {

// Results come scene by scene and root by root, each parent before its children.
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Scene* scene : SceneManager::LoadedScenes())
        for (GameObject* root : scene->RootObjects())
            for (T* t : root->GetComponentsInChildren<T>(includeInactive))
                out.push_back(t);
    return out;
}

// Builds the full list first, so it costs as much as FindObjectsOfType; gives null when nothing
// matches.
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

} // namespace engine
