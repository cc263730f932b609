// Scenes: named trees of objects, registered with a builder and loaded by name or build index.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Scene;

/// Something a scene owns besides its objects (the physics world, the drawing of its renderers).
/// The frame loop calls it at fixed points; see Runtime::frame.
class SceneSystem {
  public:
    virtual ~SceneSystem() = default;
    /// After the components' physics-step hooks, once per fixed step of `dt` seconds.
    virtual void fixedStep(float /*dt*/) {}
    /// After the frame hooks, delayed calls and routines of every frame.
    virtual void lateFrame() {}
};

/// Builds objects into a scene. Runs with hooks held back; they run when the builder returns.
using SceneBuilder = std::function<void(Scene&)>;

class Scene {
  public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    /// -1 for the scene that holds the objects kept across loads.
    int buildIndex() const { return buildIndex_; }

    /// A new, active object. During a build or a template its hooks wait for the build to end.
    /// A parent from another scene is a programmer error; the object is then made a root.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);

    /// First object with this name (queued-for-destruction ones excluded).
    GameObject* findByName(std::string_view name, bool includeInactive = false) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->isDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* t : o->getComponents<T>()) out.push_back(t);
        }
        return out;
    }
    std::vector<GameObject*> roots() const;
    size_t objectCount() const { return objects_.size(); }

    /// The scene's system of type S, made on first use with S(Scene&).
    template <class S>
    S& system() {
        for (auto& [type, sys] : systems_)
            if (type == std::type_index(typeid(S))) return static_cast<S&>(*sys);
        systems_.emplace_back(std::type_index(typeid(S)), std::make_unique<S>(*this));
        return static_cast<S&>(*systems_.back().second);
    }
    template <class S>
    S* findSystem() const {
        for (auto& [type, sys] : systems_)
            if (type == std::type_index(typeid(S))) return static_cast<S*>(sys.get());
        return nullptr;
    }
    const std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>>& systems() const {
        return systems_;
    }

  private:
    friend class GameObject;
    friend class Transform;
    friend class Runtime;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
};

/// A factory that builds an object (with children and components) under `root`.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

/// Builds a copy of `tmpl` into the active scene at a world position and rotation. Its hooks run
/// when the build is complete (onCreate, then onShow), before this returns.
GameObject& instantiate(const Template& tmpl, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);
/// Same, into a given scene (one being built, for instance).
GameObject& instantiate(Scene& scene, const Template& tmpl, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);

/// Keeps a root object (and its subtree) across scene loads.
void dontDestroyOnLoad(GameObject& root);

// Look-ups over the active scene and the objects kept across loads. Inactive objects are
// skipped.
GameObject* findWithTag(std::string_view tag);
GameObject* findByName(std::string_view name, bool includeInactive = false);
template <class T>
T* findObjectOfType(bool includeInactive = false);

/// A background scene load: progress runs from 0 to 1 over frames; done once the scene is live.
class SceneLoad {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return name_; }

  private:
    friend class Runtime;
    friend class SceneManager;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool cancelled_ = false;
    int stage_ = 0;
    std::unique_ptr<Scene> staged_;
};

class SceneManager {
  public:
    /// Registers a scene; build indexes and names must be unique (a second one is refused).
    static void registerScene(std::string name, int buildIndex, SceneBuilder builder);
    static bool hasScene(std::string_view name);
    static int buildIndexOf(std::string_view name);
    /// Name of the scene with this build index; empty if there is none.
    static std::string nameOf(int buildIndex);
    /// Loads at the end of the current frame, replacing the active scene. Unknown names are
    /// logged and ignored.
    static void loadScene(std::string_view name);
    static void loadScene(int buildIndex);
    /// Starts a load spread over the next frames; the old scene keeps running until it is done.
    /// Its progress: 0 while it waits its turn, 0.9 once the new scene is built, 1 when it is
    /// live.
    static std::shared_ptr<const SceneLoad> loadSceneAsync(std::string_view name);
    /// The background load under way (the oldest one asked for), for a loading screen that
    /// shows its progress; null when there is none.
    static std::shared_ptr<const SceneLoad> backgroundLoad();
    static Scene& activeScene();
    /// The holder of objects kept across loads.
    static Scene& persistentScene();
    /// True between a load request and the frame end that performs it.
    static bool loadPending();
};

}  // namespace engine

#include "platform/core/runtime.h"

namespace engine {
template <class T>
T* findObjectOfType(bool includeInactive) {
    if (auto* t = SceneManager::activeScene().findObjectOfType<T>(includeInactive)) return t;
    return SceneManager::persistentScene().findObjectOfType<T>(includeInactive);
}
}  // namespace engine
