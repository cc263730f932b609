/*
 * Keeps a scene's objects in one flat list, while the parent-child tree is a set of raw pointers
 * between their transforms. createObject appends to the list, links parent and child in both
 * directions and then reports the object to Runtime. The searches walk the list from the front and
 * pass over objects queued for destruction. The free look-ups ask the active scene first and the
 * persistent scene only when that finds nothing; instantiate runs createObject and the template's
 * build function inside one BuildScope.
 */
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/assert.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Systems may hold pointers into components; objects go first, systems after.
    objects_.clear();
    systems_.clear();
}

GameObject& Scene::createObject(std::string name, GameObject* parent) {
    // A parent from another scene would tie two trees together: the object goes to the root.
    if (!ENGINE_CHECK(!parent || &parent->scene() == this, "parent must be in the same scene"))
        parent = nullptr;
    // Each object has its own heap allocation, so the reference below and the raw transform
    // pointers stay valid when the list grows.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    if (parent) {
        o.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o.transform_);
    }
    // The parent links are set before this call, so a hook that runs because of it already sees
    // the object under its parent.
    Runtime::noteBuilt(o);
    return o;
}

GameObject* Scene::findByName(std::string_view name, bool includeInactive) const {
    for (auto& o : objects_) {
        if (o->isDestroyed() || o->name() != name) continue;
        if (includeInactive || o->activeInHierarchy()) return o.get();
    }
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->isDestroyed() && o->compareTag(tag) && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->isDestroyed() && o->compareTag(tag) && o->activeInHierarchy())
            out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->isDestroyed()) out.push_back(o.get());
    return out;
}

GameObject* findWithTag(std::string_view tag) {
    if (auto* o = SceneManager::activeScene().findWithTag(tag)) return o;
    return SceneManager::persistentScene().findWithTag(tag);
}

GameObject* findByName(std::string_view name, bool includeInactive) {
    if (auto* o = SceneManager::activeScene().findByName(name, includeInactive)) return o;
    return SceneManager::persistentScene().findByName(name, includeInactive);
}

GameObject& instantiate(const Template& tmpl, Vec3 position, Quat rotation, GameObject* parent) {
    // A parent decides the scene, since createObject refuses one from elsewhere; without a parent,
    // a scene builder's objects go to the scene being filled.
    Scene* target = parent ? &parent->scene() : Runtime::buildTarget();
    return instantiate(target ? *target : SceneManager::activeScene(), tmpl, position, rotation,
                       parent);
}

GameObject& instantiate(Scene& scene, const Template& tmpl, Vec3 position, Quat rotation,
                        GameObject* parent) {
    // Opened before the object exists and closed on return, after children and components are
    // added, so no hook sees a half-built object. An instantiate nested in tmpl.build waits for
    // the outermost scope.
    Runtime::BuildScope scope;
    GameObject& root = scene.createObject(tmpl.name.empty() ? "Instance" : tmpl.name, parent);
    root.transform().setPosition(position);
    root.transform().setRotation(rotation);
    if (tmpl.build) tmpl.build(root);
    return root;
}

}  // namespace engine
