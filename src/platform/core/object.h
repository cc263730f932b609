// Objects, their transforms and their components.
//
// Lifecycle, in one place:
// - An object is built into a scene (by a scene builder or a template). While it is being built,
//   no hook runs; fields are set first.
// - When the build ends, every new component whose object is active in the hierarchy gets
//   onCreate; only after all of them, onShow runs for those that are enabled. So any onShow
//   can rely on every onCreate of the batch (the `Instance` pointers) having run.
// - An object that is inactive at build time is created the first time it becomes active.
// - onStart runs once, at the start of the first frame in which the component is shown.
// - onUpdate, onFixedUpdate and the trigger hooks run only for shown, started components.
//   Objects created during a frame act from the next one.
// - onHide runs when the component stops being shown (its object leaves the active hierarchy
//   or the component is disabled); routines stop when the object is hidden.
// - destroy() is queued; onHide/onDestroy run and memory is freed at the end of the frame.
//   Destroying an object cancels its delayed calls at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace engine {

class Scene;
class GameObject;
class Component;
class Collider;
class Runtime;

/// Unique for the life of the process; 0 is no object.
using ObjectId = uint64_t;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }
    /// Re-parents; with `keepWorld` the world pose stays where it was. nullptr makes it a root.
    /// A parent below this transform or in another scene is refused.
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    /// Child by name, or a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    /// World scale, ignoring rotation between parents (approximate under skew).
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    /// Moves by `delta` in world space, or in its own axes when `local`.
    void translate(Vec3 delta, bool local = false);
    /// Rotates by Euler angles in its own axes, or about world axes when `!local`.
    void rotate(Vec3 eulerDegrees, bool local = true);
    /// Turns so that forward points at `target`.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

  private:
    friend class GameObject;
    friend class Scene;
    friend class Runtime;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    /// The owning object's id (stable handle for callbacks that may outlive it).
    ObjectId objectId() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* getComponent() const;

    /// Schedules the named operation `seconds` of scaled game time from now. It never runs in
    /// the frame it was scheduled. Unknown names are a programming error.
    void invoke(std::string_view operation, float seconds);
    /// Cancels every pending delayed call of this component, or those of one operation.
    void cancelInvoke();
    void cancelInvoke(std::string_view operation);
    bool isInvoking(std::string_view operation) const;

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    void startRoutine(Routine routine);
    /// Stops this component's routines.
    void stopAllRoutines();

    /// Wraps a handler so that it does nothing once this component's object is gone.
    template <class F>
    std::function<void()> guarded(F f) const;

  protected:
    /// Registers a named operation for invoke(); usually in the constructor.
    void defineOperation(std::string name, std::function<void()> fn);

    virtual void onCreate() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onFixedUpdate() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onShow() {}
    virtual void onHide() {}
    virtual void onDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;
    friend class Runtime;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool shown_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> operations_;
};

class GameObject {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    ObjectId id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// 0 to 31.
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    /// Shows or hides this object and its subtree, running the hooks at once.
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    /// Queued for destruction at the end of the frame (or being destroyed).
    bool isDestroyed() const { return pendingDestroy_; }
    /// Queues this object and its subtree for destruction at the end of the frame.
    void destroy();

    /// Adds a component. While the object is being built no hook runs; on a live, active
    /// object the component is created and shown at once.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth first, this object first; inactive children are skipped unless asked for.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// This object, then its parents.
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Visits this object and every descendant, depth first.
    void forEachInTree(const std::function<void(GameObject&)>& fn);

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class Runtime;
    void attach(std::unique_ptr<Component> c);

    ObjectId id_;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool live_ = false;  // built and awakened; hooks may run
    bool pendingDestroy_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- template definitions ----

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Transform* child : transform_.children()) {
        if (!includeInactive && !child->gameObject().activeSelf()) continue;
        if (auto* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> visit = [&](const GameObject& o) {
        if (!includeInactive && !o.activeSelf()) return;
        for (T* t : o.getComponents<T>()) out.push_back(t);
        for (Transform* child : o.transform().children()) visit(child->gameObject());
    };
    if (includeInactive || activeInHierarchy()) visit(*this);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

/// True while an object with this id exists and is not queued for destruction.
bool isAlive(ObjectId id);
/// The live object with this id, or nullptr.
GameObject* objectById(ObjectId id);

template <class F>
std::function<void()> Component::guarded(F f) const {
    return [id = objectId(), f = std::move(f)]() {
        if (isAlive(id)) f();
    };
}

/// A reference that turns null when its object is destroyed: for anything that may outlive the
/// object it points at (a long-lived manager holding a screen of one scene).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(T* ptr) : ptr_(ptr), id_(ptr ? idOf(ptr) : 0) {}
    T* get() const { return ptr_ && isAlive(id_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        id_ = 0;
    }

  private:
    static ObjectId idOf(T* p) {
        if constexpr (std::is_base_of_v<GameObject, T>)
            return p->id();
        else
            return p->objectId();
    }
    T* ptr_ = nullptr;
    ObjectId id_ = 0;
};

}  // namespace engine
