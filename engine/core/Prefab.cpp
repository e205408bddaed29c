/*
 * Keeps a checked scene document and builds objects from it on request; text that is not JSON and
 * documents without a root both surface as DocumentError.
 */
#include "engine/core/Prefab.h"

#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"

#include <fmt/format.h>

namespace engine {

Prefab::Prefab(std::string name, SceneDocument::Json document, std::string source)
    : Object(std::move(name)), m_document(std::move(document)), m_source(std::move(source)) {
    if (!m_document.is_object() || !m_document.contains("objects") || !m_document["objects"].is_array() ||
        m_document["objects"].empty())
        throw DocumentError(fmt::format("{}: objects: a prefab needs one root object", m_source));
}

std::shared_ptr<Prefab> Prefab::FromText(const std::string& name, const std::string& text,
                                         const std::string& source) {
    SceneDocument::Json doc;
    try {
        doc = ReadOrderedJson(text);
    } catch (const JsonTextError& e) {
        throw DocumentError(fmt::format("{}: (document): not valid JSON: {}", source, e.what()));
    }
    return std::make_shared<Prefab>(name, std::move(doc), source);
}

GameObject* Prefab::Instantiate(Transform* parent) const {
    // Taking front() relies on the constructor's check: Stage makes one root per entry of
    // "objects", and that array is known not to be empty.
    return SceneDocument::Instantiate(m_document, m_source, parent).front();
}

} // namespace engine
