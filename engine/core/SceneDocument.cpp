/*
 * Converts between trees of objects and JSON documents. Reading goes through Stage, which builds
 * detached objects, queues their references, resolves those once every id is known and then runs
 * the OnFieldsLoaded hooks; the callers attach the finished roots, so a document that fails leaves
 * no objects in the scene. Writing numbers all objects first and then emits them, so references
 * can name objects that come later. Both directions run the same Fields() calls through an
 * archive, which is why the two archives must agree on names and layouts. Clone is a write
 * followed by a read.
 */
#include "engine/core/SceneDocument.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Scene.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace engine {

using Json = SceneDocument::Json;

namespace {

// Gives every reading error the same form, such as "map.scene.json: objects[0].layer: layer 40 is
// outside 0..31".
[[noreturn]] void Fail(const std::string& source, const std::string& member, const std::string& what) {
    throw DocumentError(fmt::format("{}: {}: {}", source, member, what));
}

// Reading ---------------------------------------------------------------------

struct PendingRef {
    std::string member;
    // Either {"ref": id}, with "component" and "index" as optional extras, or {"instance": n} for
    // an object outside the document.
    Json value;
    // May hold a reference to the field it fills, so the owner of that field has to stay at its
    // address until ResolveRefs has run.
    std::function<void(GameObject* target, Component* component)> apply;
    bool (*accepts)(Component*) = nullptr; // nullptr: an object reference
};

struct ReadContext {
    std::string source;
    // Does not own the objects. Those without an id, or with id 0, are not entered and cannot be
    // the target of a "ref".
    std::unordered_map<int64_t, GameObject*> ids;
    std::vector<PendingRef> refs;
    // In reading order, a parent's components before those of its children; the hooks in Stage run
    // in this order.
    std::vector<Component*> loaded;
};

// Fills fields from one JSON object. A missing key leaves the field untouched, so the defaults set
// in code stand, while a present key of the wrong type throws. Keys that no field asks for go
// unnoticed. The object is held by reference and must outlive the archive.
class JsonReadArchive final : public FieldArchive {
public:
    JsonReadArchive(const Json& fields, std::string member, ReadContext& ctx)
        : m_fields(fields), m_member(std::move(member)), m_ctx(ctx) {}
    bool IsReading() const override { return true; }

    void Field(std::string_view n, bool& v) override { Read(n, v, "a boolean", &Json::is_boolean); }
    void Field(std::string_view n, int& v) override { ReadInt(n, v); }
    void Field(std::string_view n, int64_t& v) override { ReadInt(n, v); }
    // Any JSON number will do here, so 3 is accepted for a float; the integer fields refuse 3.0.
    void Field(std::string_view n, float& v) override { Read(n, v, "a number", &Json::is_number); }
    void Field(std::string_view n, double& v) override { Read(n, v, "a number", &Json::is_number); }
    void Field(std::string_view n, std::string& v) override { Read(n, v, "a string", &Json::is_string); }
    void Field(std::string_view n, Vector2& v) override {
        ReadFloats(n, 2, [&](const float* f) { v = {f[0], f[1]}; });
    }
    void Field(std::string_view n, Vector3& v) override {
        ReadFloats(n, 3, [&](const float* f) { v = {f[0], f[1], f[2]}; });
    }
    void Field(std::string_view n, Vector4& v) override {
        ReadFloats(n, 4, [&](const float* f) { v = {f[0], f[1], f[2], f[3]}; });
    }
    // The order x, y, z, w has to match what JsonWriteArchive emits, as the array carries no
    // names.
    void Field(std::string_view n, Quaternion& v) override {
        ReadFloats(n, 4, [&](const float* f) { v = {f[0], f[1], f[2], f[3]}; });
    }
    void Field(std::string_view n, Color& v) override {
        ReadFloats(n, 4, [&](const float* f) { v = {f[0], f[1], f[2], f[3]}; });
    }
    void Field(std::string_view n, Rect& v) override {
        ReadFloats(n, 4, [&](const float* f) { v = {f[0], f[1], f[2], f[3]}; });
    }
    void Field(std::string_view n, std::vector<int>& v) override {
        ReadList(n, v, &Json::is_number_integer, "integers");
    }
    void Field(std::string_view n, std::vector<float>& v) override {
        ReadList(n, v, &Json::is_number, "numbers");
    }
    void Field(std::string_view n, std::vector<std::string>& v) override {
        ReadList(n, v, &Json::is_string, "strings");
    }
    // Takes any JSON value unchecked; its meaning is left to the component.
    void Field(std::string_view n, Json& v) override {
        if (const Json* j = Find(n))
            v = *j;
    }

    void Reference(std::string_view n, Ref<GameObject>& ref) override {
        const Json* j = Find(n);
        if (!j)
            return;
        // Emptied at once, because a null in the document queues nothing and must still clear the
        // field.
        ref.Reset();
        Defer(Member(n), *j, nullptr, [&ref](GameObject* go, Component*) { ref = go; });
    }
    void References(std::string_view n, std::vector<Ref<GameObject>>& refs) override {
        const Json* j = Find(n);
        if (!j)
            return;
        if (!j->is_array())
            Fail(m_ctx.source, Member(n), "expected an array of references");
        // Sized before anything is queued, and the callbacks go by index. From [{"ref": 1}, null,
        // {"ref": 2}] come three entries with the middle one empty, so positions are kept.
        refs.assign(j->size(), Ref<GameObject>());
        for (size_t i = 0; i < j->size(); ++i)
            Defer(fmt::format("{}[{}]", Member(n), i), (*j)[i], nullptr,
                  [&refs, i](GameObject* go, Component*) { refs[i] = go; });
    }
    void ComponentReference(std::string_view n, ComponentSlot& slot) override {
        const Json* j = Find(n);
        if (!j)
            return;
        slot.set(nullptr);
        // The setter is copied into the callback, since slot is only lent for this call and the
        // callback runs much later.
        auto set = slot.set;
        Defer(Member(n), *j, slot.accepts, [set](GameObject*, Component* c) { set(c); });
    }
    void ComponentReferences(std::string_view n, ComponentListSlot& slot) override {
        const Json* j = Find(n);
        if (!j)
            return;
        if (!j->is_array())
            Fail(m_ctx.source, Member(n), "expected an array of references");
        // As with object lists, the size is settled first so that null entries keep their place.
        slot.resize(j->size());
        auto set = slot.set;
        for (size_t i = 0; i < j->size(); ++i)
            Defer(fmt::format("{}[{}]", Member(n), i), (*j)[i], slot.accepts,
                  [set, i](GameObject*, Component* c) { set(i, c); });
    }

private:
    std::string Member(std::string_view n) const { return fmt::format("{}.{}", m_member, n); }
    // The result points into the document and is null when the key is absent, which the readers
    // take as "leave the field alone".
    const Json* Find(std::string_view n) const {
        if (!m_fields.is_object())
            return nullptr;
        auto it = m_fields.find(std::string(n));
        return it == m_fields.end() ? nullptr : &*it;
    }
    template <class T>
    void Read(std::string_view n, T& v, const char* expected, bool (Json::*check)() const noexcept) {
        const Json* j = Find(n);
        if (!j)
            return;
        if (!((*j).*check)())
            Fail(m_ctx.source, Member(n), fmt::format("expected {}, found {}", expected, j->dump()));
        v = j->get<T>();
    }
    template <class T> void ReadInt(std::string_view n, T& v) {
        const Json* j = Find(n);
        if (!j)
            return;
        if (!j->is_number_integer())
            Fail(m_ctx.source, Member(n), fmt::format("expected an integer, found {}", j->dump()));
        v = j->get<T>();
    }
    // count may be at most 4, the size of the local buffer. The length must match exactly, and the
    // field is assigned only after every element has passed its check.
    template <class Fn> void ReadFloats(std::string_view n, size_t count, Fn&& fn) {
        const Json* j = Find(n);
        if (!j)
            return;
        if (!j->is_array() || j->size() != count)
            Fail(m_ctx.source, Member(n),
                 fmt::format("expected an array of {} numbers, found {}", count, j->dump()));
        float f[4] = {};
        for (size_t i = 0; i < count; ++i) {
            if (!(*j)[i].is_number())
                Fail(m_ctx.source, Member(n),
                     fmt::format("expected an array of {} numbers, found {}", count, j->dump()));
            f[i] = (*j)[i].get<float>();
        }
        fn(f);
    }
    template <class T>
    void ReadList(std::string_view n, std::vector<T>& v, bool (Json::*check)() const noexcept,
                  const char* what) {
        const Json* j = Find(n);
        if (!j)
            return;
        if (!j->is_array())
            Fail(m_ctx.source, Member(n), fmt::format("expected an array of {}", what));
        // Collected aside and moved in at the end, so a bad element throws before the field has
        // changed.
        std::vector<T> out;
        for (auto& e : *j) {
            if (!(e.*check)())
                Fail(m_ctx.source, Member(n),
                     fmt::format("expected an array of {}, found {}", what, j->dump()));
            out.push_back(e.get<T>());
        }
        v = std::move(out);
    }
    // Checks the shape now but leaves the lookup for later, because the target may stand further
    // on in the document. Null means no reference and is not queued.
    void Defer(std::string member, const Json& value, bool (*accepts)(Component*),
               std::function<void(GameObject*, Component*)> apply) {
        if (value.is_null())
            return;
        if (!value.is_object() || (!value.contains("ref") && !value.contains("instance")))
            Fail(m_ctx.source, member,
                 fmt::format("expected a reference {{\"ref\": id}}, found {}", value.dump()));
        m_ctx.refs.push_back({std::move(member), value, std::move(apply), accepts});
    }

    const Json& m_fields;
    std::string m_member;
    ReadContext& m_ctx;
};

// Returns 0 for a missing id, so an explicit 0 is treated as having none.
int64_t ReadId(const Json& obj, const std::string& member, ReadContext& ctx) {
    auto it = obj.find("id");
    if (it == obj.end())
        return 0;
    if (!it->is_number_integer())
        Fail(ctx.source, member + ".id", fmt::format("expected an integer, found {}", it->dump()));
    return it->get<int64_t>();
}

// The fallback is for a missing key only: a key that is present but null fails the check and
// throws.
template <class T>
T Get(const Json& obj, const char* key, const std::string& member, ReadContext& ctx, T fallback,
      bool (Json::*check)() const noexcept, const char* expected) {
    auto it = obj.find(key);
    if (it == obj.end())
        return fallback;
    if (!((*it).*check)())
        Fail(ctx.source, fmt::format("{}.{}", member, key),
             fmt::format("expected {}, found {}", expected, it->dump()));
    return it->get<T>();
}

// Recursion follows the document's nesting, which a document read from text cannot take
// past kMaxJsonDepth; a document built in memory is held to the same bound.
std::unique_ptr<GameObject> ReadObject(const Json& obj, const std::string& member, ReadContext& ctx,
                                       size_t depth = 1) {
    if (!obj.is_object())
        Fail(ctx.source, member, "expected an object");
    if (depth > kMaxJsonDepth)
        Fail(ctx.source, member, fmt::format("objects nest deeper than {} levels", kMaxJsonDepth));
    const std::string name =
        Get<std::string>(obj, "name", member, ctx, "GameObject", &Json::is_string, "a string");
    // Owned by this call until it returns, so an error further down takes the half-built subtree
    // with it.
    auto go = GameObject::CreateDetached(name);
    const int64_t id = ReadId(obj, member, ctx);
    // emplace refuses a key that is already there, which is how a repeated id shows up, wherever
    // in the document the two objects stand.
    if (id != 0 && !ctx.ids.emplace(id, go.get()).second)
        Fail(ctx.source, member + ".id", fmt::format("id {} is used twice", id));
    go->SetActive(Get<bool>(obj, "active", member, ctx, true, &Json::is_boolean, "a boolean"));
    go->SetTag(Get<std::string>(obj, "tag", member, ctx, "Untagged", &Json::is_string, "a string"));
    const int layer = Get<int>(obj, "layer", member, ctx, 0, &Json::is_number_integer, "an integer");
    if (layer < 0 || layer > 31)
        Fail(ctx.source, member + ".layer", fmt::format("layer {} is outside 0..31", layer));
    go->SetLayer(layer);
    // The transform's fields lie directly on the object, beside "name" and "tag", and not in
    // "components"; WriteObjectItself puts them there.
    JsonReadArchive transformFields(obj, member, ctx);
    go->transform()->Fields(transformFields);

    if (auto it = obj.find("components"); it != obj.end()) {
        if (!it->is_array())
            Fail(ctx.source, member + ".components", "expected an array");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& c = (*it)[i];
            const std::string cm = fmt::format("{}.components[{}]", member, i);
            if (!c.is_object())
                Fail(ctx.source, cm, "expected an object");
            auto type = c.find("type");
            if (type == c.end() || !type->is_string())
                Fail(ctx.source, cm + ".type", "expected the component's type name");
            std::unique_ptr<Component> component = ComponentRegistry::Create(type->get<std::string>());
            if (!component)
                Fail(ctx.source, cm + ".type",
                     fmt::format("unknown component type {}", type->get<std::string>()));
            // Ownership goes to the object here; the raw pointer stays usable for reading the
            // fields and for the later hook.
            Component* raw = go->AddComponent(std::move(component));
            // A named object rather than a temporary, because the archive keeps a reference to it
            // beyond the statement that creates the archive.
            static const Json empty = Json::object();
            auto fields = c.find("fields");
            if (fields != c.end() && !fields->is_object())
                Fail(ctx.source, cm + ".fields", "expected an object");
            JsonReadArchive archive(fields == c.end() ? empty : *fields, cm + ".fields", ctx);
            raw->Fields(archive);
            ctx.loaded.push_back(raw);
        }
    }
    if (auto it = obj.find("children"); it != obj.end()) {
        if (!it->is_array())
            Fail(ctx.source, member + ".children", "expected an array");
        for (size_t i = 0; i < it->size(); ++i) {
            // The child is complete, with its own children, before it is attached. The path grows
            // with the nesting, as in "objects[0].children[2]", so errors name the exact place.
            auto child = ReadObject((*it)[i], fmt::format("{}.children[{}]", member, i), ctx, depth + 1);
            GameObject::AttachDetached(std::move(child), go.get(), nullptr);
        }
    }
    return go;
}

// Runs after all objects exist. The two forms fail differently: an instance that is gone or does
// not fit leaves the field empty, while a "ref" that cannot be met throws.
void ResolveRefs(ReadContext& ctx) {
    for (auto& r : ctx.refs) {
        GameObject* target = nullptr;
        Component* component = nullptr;
        if (auto inst = r.value.find("instance"); inst != r.value.end()) {
            if (!inst->is_number_integer())
                Fail(ctx.source, r.member, "expected an integer instance id");
            Object* o = Object::FindByInstanceId(inst->get<int>());
            // A checker function marks a component field; without one the field wants an object.
            if (r.accepts) {
                component = dynamic_cast<Component*>(o);
                if (!component || !r.accepts(component))
                    component = nullptr;
            } else {
                target = dynamic_cast<GameObject*>(o);
            }
            r.apply(target, component);
            continue;
        }
        // The key is sure to exist: Defer lets through only values with "ref" or "instance", and
        // the latter was dealt with above.
        const Json& idValue = r.value["ref"];
        if (!idValue.is_number_integer())
            Fail(ctx.source, r.member, fmt::format("expected an integer id, found {}", idValue.dump()));
        auto it = ctx.ids.find(idValue.get<int64_t>());
        if (it == ctx.ids.end())
            Fail(ctx.source, r.member, fmt::format("no object with id {}", idValue.get<int64_t>()));
        target = it->second;
        if (!r.accepts) {
            r.apply(target, nullptr);
            continue;
        }
        std::string type;
        if (auto t = r.value.find("component"); t != r.value.end() && t->is_string())
            type = t->get<std::string>();
        // Counts matching components only. On an object with Transform, Light, Audio, Light, the
        // reference {"component": "Light", "index": 1} picks the fourth.
        int index = 0;
        if (auto ix = r.value.find("index"); ix != r.value.end() && ix->is_number_integer())
            index = ix->get<int>();
        int seen = 0;
        for (auto& c : target->Components()) {
            // Without a type name, the first component the field accepts is a match. The name
            // "Transform" also matches classes derived from Transform, which ComponentRef writes
            // under that name.
            const bool typeMatches = type.empty()
                                         ? r.accepts(c.get())
                                         : ComponentRegistry::NameOf(*c) == type ||
                                               (type == "Transform" && dynamic_cast<Transform*>(c.get()));
            if (!typeMatches)
                continue;
            if (seen++ == index) {
                component = c.get();
                break;
            }
        }
        if (!component)
            Fail(ctx.source, r.member,
                 fmt::format("object {} ({}) has no component {}", idValue.get<int64_t>(), target->Name(),
                             type.empty() ? "of the field's type" : type));
        // Needed for references with a type name: the name was matched, but nothing has yet asked
        // whether the field can hold that type.
        if (!r.accepts(component))
            Fail(ctx.source, r.member, fmt::format("component {} does not fit the field's type", type));
        r.apply(target, component);
    }
}

// Returns roots that belong to no scene yet. If anything throws, the vector destroys those already
// built.
std::vector<std::unique_ptr<GameObject>> Stage(const Json& doc, const std::string& source) {
    ReadContext ctx{source, {}, {}, {}};
    if (!doc.is_object())
        Fail(source, "(document)", "expected a JSON object with \"objects\"");
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array())
        Fail(source, "objects", "expected an array of objects");
    std::vector<std::unique_ptr<GameObject>> roots;
    for (size_t i = 0; i < objects->size(); ++i)
        roots.push_back(ReadObject((*objects)[i], fmt::format("objects[{}]", i), ctx));
    ResolveRefs(ctx);
    // Must follow ResolveRefs, so that a hook sees its references filled in along with its plain
    // values.
    for (Component* c : ctx.loaded)
        c->OnFieldsLoaded();
    return roots;
}

// Writing ---------------------------------------------------------------------

struct WriteContext {
    // Holds the objects that are part of this document. Being in here decides whether a reference
    // is written as "ref" or as "instance".
    std::unordered_map<const GameObject*, int64_t> ids;
};

// The counterpart of JsonReadArchive. The fields arrive as non-const references because both
// archives share one interface; this one does not change them.
class JsonWriteArchive final : public FieldArchive {
public:
    JsonWriteArchive(Json& out, WriteContext& ctx) : m_out(out), m_ctx(ctx) {}
    bool IsReading() const override { return false; }
    void Field(std::string_view n, bool& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, int& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, int64_t& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, float& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, double& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, std::string& v) override { m_out[std::string(n)] = v; }
    // The braces make a JSON array of numbers, the form that ReadFloats expects.
    void Field(std::string_view n, Vector2& v) override { m_out[std::string(n)] = {v.x, v.y}; }
    void Field(std::string_view n, Vector3& v) override { m_out[std::string(n)] = {v.x, v.y, v.z}; }
    void Field(std::string_view n, Vector4& v) override { m_out[std::string(n)] = {v.x, v.y, v.z, v.w}; }
    void Field(std::string_view n, Quaternion& v) override { m_out[std::string(n)] = {v.x, v.y, v.z, v.w}; }
    void Field(std::string_view n, Color& v) override { m_out[std::string(n)] = {v.r, v.g, v.b, v.a}; }
    void Field(std::string_view n, Rect& v) override {
        m_out[std::string(n)] = {v.x, v.y, v.width, v.height};
    }
    void Field(std::string_view n, std::vector<int>& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, std::vector<float>& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, std::vector<std::string>& v) override { m_out[std::string(n)] = v; }
    void Field(std::string_view n, Json& v) override { m_out[std::string(n)] = v; }
    void Reference(std::string_view n, Ref<GameObject>& ref) override {
        m_out[std::string(n)] = ObjectRef(ref.Get());
    }
    void References(std::string_view n, std::vector<Ref<GameObject>>& refs) override {
        Json list = Json::array();
        for (auto& r : refs)
            list.push_back(ObjectRef(r.Get()));
        // Empty references are in the list as null, so the entries keep their positions when read
        // back.
        m_out[std::string(n)] = std::move(list);
    }
    void ComponentReference(std::string_view n, ComponentSlot& slot) override {
        m_out[std::string(n)] = ComponentRef(slot.get());
    }
    void ComponentReferences(std::string_view n, ComponentListSlot& slot) override {
        Json list = Json::array();
        for (Component* c : slot.current)
            list.push_back(ComponentRef(c));
        m_out[std::string(n)] = std::move(list);
    }

private:
    // An object outside the document is named by its instance id, which can be looked up only
    // while that object exists in this process. This is what lets a clone keep pointing at things
    // it was not cloned with.
    Json ObjectRef(const GameObject* go) const {
        if (!go)
            return nullptr;
        auto it = m_ctx.ids.find(go);
        if (it != m_ctx.ids.end())
            return {{"ref", it->second}};
        return {{"instance", go->GetInstanceID()}};
    }
    Json ComponentRef(Component* c) const {
        if (!c || !c->IsAlive())
            return nullptr;
        auto it = m_ctx.ids.find(c->gameObject());
        if (it == m_ctx.ids.end())
            return {{"instance", c->GetInstanceID()}};
        // Derived transforms are written as plain "Transform", which ResolveRefs matches by cast
        // and not by registered name.
        const std::string type = dynamic_cast<Transform*>(c) ? "Transform" : ComponentRegistry::NameOf(*c);
        int index = 0;
        for (auto& other : c->gameObject()->Components()) {
            if (other.get() == c)
                break;
            const std::string otherType =
                dynamic_cast<Transform*>(other.get()) ? "Transform" : ComponentRegistry::NameOf(*other);
            if (otherType == type)
                ++index;
        }
        Json j = {{"ref", it->second}, {"component", type}};
        // Left out when 0, the value ResolveRefs assumes for a missing index.
        if (index)
            j["index"] = index;
        return j;
    }
    Json& m_out;
    WriteContext& m_ctx;
};

// Live trees are written depth first, parents before children, on stacks of their own:
// a tree built in code has no depth limit, so its depth must cost heap, not call stack.
void AssignIds(GameObject* root, WriteContext& ctx) {
    std::vector<GameObject*> pending{root};
    while (!pending.empty()) {
        GameObject* go = pending.back();
        pending.pop_back();
        // Ids start at 1, as 0 means no id to the reader.
        ctx.ids.emplace(go, static_cast<int64_t>(ctx.ids.size() + 1));
        const auto& children = go->Children();
        // Pushed in reverse so that the first child is popped first. For a root with children P
        // and Q, where P has a child R, the ids are root 1, P 2, R 3, Q 4.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->IsAlive())
                pending.push_back(it->get());
    }
}

// Everything of one object but its children.
Json WriteObjectItself(GameObject* go, WriteContext& ctx) {
    Json obj = Json::object();
    // Throws if the object has no id, so AssignIds must have gone over the same tree, which has to
    // stay unchanged in between.
    obj["id"] = ctx.ids.at(go);
    obj["name"] = go->Name();
    obj["active"] = go->ActiveSelf();
    obj["tag"] = go->Tag();
    obj["layer"] = go->Layer();
    JsonWriteArchive transformFields(obj, ctx);
    go->transform()->Fields(transformFields);
    Json components = Json::array();
    for (auto& c : go->Components()) {
        // The transform is already written on the object itself. Repeating it here would make the
        // reader create a second one.
        if (c.get() == go->transform() || !c->IsAlive())
            continue;
        const std::string type = ComponentRegistry::NameOf(*c);
        // An unregistered component could not be created again on reading, so writing stops
        // instead of losing it silently.
        if (type.empty())
            throw DocumentError(fmt::format("{}: component {} is not registered and can't be written",
                                            go->Name(), typeid(*c).name()));
        Json fields = Json::object();
        JsonWriteArchive archive(fields, ctx);
        c->Fields(archive);
        components.push_back({{"type", type}, {"fields", std::move(fields)}});
    }
    if (!components.empty())
        obj["components"] = std::move(components);
    return obj;
}

// Each Level is an object whose own part is written and whose children are under way. A finished
// child is popped and added to the level below it; when the last level is popped, the result is
// the root.
Json WriteObject(GameObject* root, WriteContext& ctx) {
    struct Level {
        GameObject* go;
        Json obj;
        Json children = Json::array();
        // Index of the child to visit next, kept here because the walk leaves this level and
        // returns to it.
        size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({root, WriteObjectItself(root, ctx)});
    while (true) {
        Level& level = levels.back();
        const auto& children = level.go->Children();
        while (level.next < children.size() && !children[level.next]->IsAlive())
            ++level.next;
        if (level.next < children.size()) {
            GameObject* child = children[level.next++].get();
            // Can move the vector's elements, so level and children must not be used after it; the
            // loop starts over and fetches them again.
            levels.push_back({child, WriteObjectItself(child, ctx)});
            continue;
        }
        if (!level.children.empty())
            level.obj["children"] = std::move(level.children);
        // Moved out first, because pop_back destroys the level that holds it.
        Json done = std::move(level.obj);
        levels.pop_back();
        if (levels.empty())
            return done;
        levels.back().children.push_back(std::move(done));
    }
}

} // namespace

std::vector<GameObject*> SceneDocument::Instantiate(const Json& doc, const std::string& source,
                                                    Transform* parent) {
    // Everything that can be wrong with the document throws here, before the first root is
    // attached.
    std::vector<std::unique_ptr<GameObject>> roots = Stage(doc, source);
    std::vector<GameObject*> out;
    for (auto& root : roots) {
        // Taken before ownership moves on; the returned pointers do not own, and follow the order
        // of the document.
        GameObject* raw = root.get();
        out.push_back(raw);
        if (parent)
            GameObject::AttachDetached(std::move(root), parent->gameObject(), nullptr);
        else
            GameObject::AttachDetached(std::move(root), nullptr, SceneManager::ActiveScene());
    }
    return out;
}

Json SceneDocument::ParseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DocumentError(fmt::format("{}: (document): can't open the file", path));
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        // The path doubles as the source name in errors, here and in ReadFileIntoScene.
        return ReadOrderedJson(ss.str());
    } catch (const JsonTextError& e) {
        throw DocumentError(fmt::format("{}: (document): not valid JSON: {}", path, e.what()));
    }
}

void SceneDocument::ReadIntoScene(const Json& doc, const std::string& source, Scene& scene) {
    std::vector<std::unique_ptr<GameObject>> roots = Stage(doc, source);
    for (auto& root : roots)
        GameObject::AttachDetached(std::move(root), nullptr, &scene);
}

void SceneDocument::ReadFileIntoScene(const std::string& path, Scene& scene) {
    ReadIntoScene(ParseFile(path), path, scene);
}

Json SceneDocument::Write(const std::vector<GameObject*>& roots) {
    WriteContext ctx;
    // All roots are numbered before any is written. Otherwise a reference from the first root into
    // the second would find no id and be written as an instance.
    for (GameObject* r : roots)
        AssignIds(r, ctx);
    Json objects = Json::array();
    for (GameObject* r : roots)
        objects.push_back(WriteObject(r, ctx));
    return {{"objects", std::move(objects)}};
}

// References within the copied tree lead to the copies, while those leading out of it keep their
// targets. As the copy is read back through ReadObject, a tree deeper than kMaxJsonDepth throws
// DocumentError.
GameObject* SceneDocument::Clone(GameObject* original, Transform* parent, bool appendCloneSuffix) {
    if (!original || !original->IsAlive())
        throw std::invalid_argument("Instantiate: the original object is null or destroyed");
    Json doc = Write({original});
    // Changed in the document, so the original keeps its name and the copy has its own from the
    // start: "Enemy" becomes "Enemy(Clone)".
    if (appendCloneSuffix)
        doc["objects"][0]["name"] = original->Name() + "(Clone)";
    return Instantiate(doc, original->Name(), parent).front();
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
    return SceneDocument::Clone(original, parent, true);
}

} // namespace engine
