// The frame loop and the process-wide state behind objects and scenes.
//
// One frame, in this order (Runtime::frame):
//   1. input: the input hook reads devices; "pressed this frame" edges are set;
//   2. starts: onStart of every component shown since the last frame;
//   3. physics: while the accumulator holds a step, one fixed step of 0.02 s of game time —
//      the components' onFixedUpdate, then each scene system's fixedStep (the physics world
//      steps and reports trigger enter/stay);
//   4. frame hooks: onUpdate;
//   5. due delayed calls, then routines;
//   6. scene systems' lateFrame;
//   7. objects queued for destruction are destroyed; a pending scene change takes effect;
//   8. render: the render hook draws (nothing in headless runs).
// Game time advances by real time × the time scale, and the physics accumulator is fed in game
// time, so a time scale of 0.001 all but stops physics, delayed calls and scaled routines while
// real-time waits keep running.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/time.h"

namespace engine {

class Scene;
class SceneLoad;

class Runtime {
  public:
    /// Runs one frame that took `realSeconds` of real time.
    static void frame(float realSeconds);

    /// Called at step 1 of every frame with the frame's real length in seconds.
    static void setInputHook(std::function<void(float)> hook);
    /// Called at step 8 of every frame.
    static void setRenderHook(std::function<void()> hook);

    /// Loads a scene at once, outside the frame loop (program start, tests).
    static void loadSceneNow(std::string_view name);

    static void requestQuit();
    static bool quitRequested();
    /// Forgets a quit request (a soak run that starts the game over instead of ending).
    static void cancelQuit();

    /// Delivers a trigger event to the shown components of `target`.
    static void sendTriggerEnter(GameObject& target, Collider& other);
    static void sendTriggerStay(GameObject& target, Collider& other);

    /// Holds hooks back while objects are built; when the outermost scope ends, the new objects
    /// are created and shown.
    class BuildScope {
      public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };

    /// The scene a scene builder is filling right now, or nullptr.
    static Scene* buildTarget();

    /// Pending delayed calls and live routines, for tests and diagnostics.
    static size_t pendingCallCount();
    static size_t routineCount();

    /// Destroys every object (their hooks run), forgets scenes, registrations, calls and
    /// routines; time starts again at 0.
    static void shutdown();
    static void resetForTest() { shutdown(); }

  private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    friend class Scene;
    friend class SceneManager;
    friend GameObject& instantiate(Scene&, const struct Template&, Vec3, Quat, GameObject*);
    friend void dontDestroyOnLoad(GameObject&);
    friend bool isAlive(ObjectId);
    friend GameObject* objectById(ObjectId);

    struct State;
    static State& state();

    static ObjectId registerObject(GameObject& o);
    static void unregisterObject(GameObject& o);
    static bool building();
    static void noteBuilt(GameObject& o);
    static void awaken(const std::vector<GameObject*>& objects);
    static void hierarchyChanged(GameObject& root, bool nowActive);
    static void refreshShown(Component& c);
    static void componentAttached(Component& c);
    static void queueDestroy(GameObject& root);
    static void flushDestroyed();
    static void teardown(GameObject& o);

    static void scheduleCall(Component& c, std::string_view op, float seconds);
    static void cancelCalls(const Component& c, std::string_view op);
    static void cancelCallsOfObject(ObjectId id);
    static bool hasCall(const Component& c, std::string_view op);
    static void runDueCalls();

    static void startRoutine(Component& c, Routine r);
    static void stopRoutines(ObjectId id, const Component* only);
    static void resumeRoutines();

    static void runStarts();
    static void runFixedStep();
    static void runUpdates();
    static void performSceneChanges();
    static void switchTo(std::unique_ptr<Scene> scene, const std::function<void(Scene&)>* builder);
    static std::vector<Component*> liveComponents();
    static void keepAcrossLoads(GameObject& object);
};

}  // namespace engine
