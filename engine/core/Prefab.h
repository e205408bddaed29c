// Prefab: a parsed scene document kept as a template; each Instantiate builds a fresh
// copy. Bundles hand prefabs out this way.
#pragma once

#include "engine/core/Object.h"
#include "engine/core/SceneDocument.h"

namespace engine {

class Prefab final : public Object {
public:
    // Throws DocumentError naming source when the document has no root object.
    Prefab(std::string name, SceneDocument::Json document, std::string source);
    static std::shared_ptr<Prefab> FromText(const std::string& name, const std::string& text,
                                            const std::string& source);

    // The copy's root object under parent (or in the active scene), named as the root
    // of the document.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    const SceneDocument::Json& Document() const { return m_document; }
    const std::string& Source() const { return m_source; }

private:
    SceneDocument::Json m_document;
    std::string m_source;
};

} // namespace engine
