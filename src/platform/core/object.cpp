/*
 * Keeps a tree of transforms and derives world pose and active state from it on demand. A
 * transform stores only local values and a parent pointer, so world reads walk up the parents and
 * world writes convert back to local values through the parent. Nothing is cached, so moving a
 * parent moves its whole subtree with no update step. Changes to visibility, delayed calls,
 * routines and lifetime are handed to Runtime, after the local flags and links they depend on are
 * up to date.
 */
#include "platform/core/object.h"

#include <algorithm>

#include "platform/core/assert.h"
#include "platform/core/scene.h"

namespace engine {

// ---- Transform ----

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Takes one name per pass: "a/b" looks for child "a", then for "b" below it. The first sibling
// with a matching name is taken with no backtracking, so a second "a" is not searched. An empty
// path returns this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

// A transform counts as its own child here, which setParent relies on to refuse itself as parent.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    // A cycle would make every walk up the parents endless.
    if (!ENGINE_CHECK(!parent || !parent->isChildOf(*this),
                      "a transform cannot become its own child"))
        return;
    if (!ENGINE_CHECK(!parent || &parent->gameObject().scene() == &gameObject().scene(),
                      "parent and child must be in the same scene"))
        return;
    // World pose and active state depend on the parent chain, so they must be read before the
    // links change.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        // Dividing by the new parent's scale undoes the product in lossyScale: world scale 6 under
        // a parent of 2 gives local 3. On an axis where the parent's scale is 0, the world value
        // is kept as the local one.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
    // Moving under an inactive parent, or out from one, changes visibility without touching
    // activeSelf_.
    bool nowActive = owner_->activeInHierarchy();
    if (wasActive != nowActive && owner_->live_ && !owner_->pendingDestroy_)
        Runtime::hierarchyChanged(*owner_, nowActive);
}

Vec3 Transform::position() const {
    return parent_ ? parent_->localToWorld().transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->worldToLocal().transformPoint(world) : world;
}

// Normalising at each level keeps rounding errors from building up, and setRotation needs a unit
// result because inverse() is only the conjugate.
Quat Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quat world) {
    localRotation_ =
        parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized();
}

Vec3 Transform::lossyScale() const {
    return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

Mat4 Transform::localToWorld() const {
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    // The parent goes on the left so that a point passes through the local matrix first.
    return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return worldToLocal().transformPoint(world);
}

void Transform::translate(Vec3 delta, bool local) {
    // Only rotation is applied to a local delta, so scale does not stretch the distance. With a
    // yaw of 90, (0, 0, 1) moves one unit along +X.
    setPosition(position() + (local ? rotation() * delta : delta));
}

void Transform::rotate(Vec3 eulerDegrees, bool local) {
    Quat q = Quat::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (local)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // is.
    if (dir.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(dir, worldUp));
}

// ---- Component ----

Transform& Component::transform() const {
    return object_->transform();
}

ObjectId Component::objectId() const {
    return object_ ? object_->id() : 0;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before the object is live, only the flag is stored.
    if (object_ && object_->live_) Runtime::refreshShown(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && !object_->isDestroyed() && object_->activeInHierarchy();
}

// Names stay unique: defining one again replaces its function.
void Component::defineOperation(std::string name, std::function<void()> fn) {
    for (auto& [n, f] : operations_)
        if (n == name) {
            f = std::move(fn);
            return;
        }
    operations_.emplace_back(std::move(name), std::move(fn));
}

void Component::invoke(std::string_view operation, float seconds) {
    Runtime::scheduleCall(*this, operation, seconds);
}

void Component::cancelInvoke() {
    Runtime::cancelCalls(*this, {});
}

void Component::cancelInvoke(std::string_view operation) {
    // An empty name means every call to cancelCalls, so it is ignored here.
    if (!operation.empty()) Runtime::cancelCalls(*this, operation);
}

bool Component::isInvoking(std::string_view operation) const {
    return Runtime::hasCall(*this, operation);
}

void Component::startRoutine(Routine routine) {
    Runtime::startRoutine(*this, std::move(routine));
}

void Component::stopAllRoutines() {
    Runtime::stopRoutines(objectId(), this);
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {
    id_ = Runtime::registerObject(*this);
}

GameObject::~GameObject() {
    Runtime::unregisterObject(*this);
}

void GameObject::setLayer(int layer) {
    // A failed check still leaves a valid layer: 40 becomes 31.
    if (!ENGINE_CHECK(layer >= 0 && layer < 32, "layers are 0 to 31"))
        layer = std::clamp(layer, 0, 31);
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Both states are compared because the object's own flag may change nothing: under an inactive
    // parent, was and now are both false and Runtime is not called.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    if (!live_ || pendingDestroy_) return;
    bool now = activeInHierarchy();
    if (was != now) Runtime::hierarchyChanged(*this, now);
}

void GameObject::destroy() {
    if (pendingDestroy_) return;
    Runtime::queueDestroy(*this);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    // The reference is taken before the move empties the pointer. Runtime is told last, once the
    // component has its owner and is in the list.
    Component& ref = *c;
    components_.push_back(std::move(c));
    Runtime::componentAttached(ref);
}

void GameObject::forEachInTree(const std::function<void(GameObject&)>& fn) {
    // Children are read after this call, so any that fn adds here are visited too.
    fn(*this);
    // Copy: the visitor may re-parent.
    auto kids = transform_.children();
    for (Transform* t : kids) t->gameObject().forEachInTree(fn);
}

}  // namespace engine
