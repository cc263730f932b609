/*
 * Drives the life of game objects and scenes, one frame at a time. Objects are registered by id,
 * made live when their build scope ends, and then get their create, show and start hooks in that
 * order. Within a frame, components update first, then delayed calls and routines run, and only
 * after that are destroyed objects freed and scenes changed. All of it shares one State, and hooks
 * may change that state while it is being walked, so the loops work on ids, snapshots or
 * swapped-out queues and check again before each use.
 */
#include "platform/core/runtime.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/assert.h"
#include "platform/core/log.h"
#include "platform/core/program_reset.h"
#include "platform/core/scene.h"

namespace engine {

namespace detail {
// waitSeconds() computes its deadline from this clock and resumeRoutines() compares against the
// same one; the real-time pair below works alike.
double gameClockNow() {
    return Time::time();
}
double realClockNow() {
    return Time::realTime();
}
}  // namespace detail

namespace {

struct Registration {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
};

// One pending invocation of a named operation. The component pointer is raw, so runDueCalls()
// checks that the object is alive before following it.
struct DelayedCall {
    double due;
    // Breaks ties between calls with the same due time, and identifies a call after the list has
    // shifted.
    uint64_t seq;
    uint64_t frame;  // frame in which it was scheduled; never runs in that frame
    ObjectId object;
    Component* component;
    std::string operation;
};

// Owns the coroutine handle once Routine::release() has given it up; resumeRoutines() or
// shutdown() destroys it.
struct RoutineRecord {
    Routine::Handle handle;
    ObjectId object;
    Component* component;
    uint64_t lastFrame;  // frame in which it last ran; never resumes twice in one frame
    // Stopping a routine only sets this flag. The handle is destroyed later, in the sweep of
    // resumeRoutines(), because a routine may stop itself while its own body is executing.
    bool cancelled = false;
    // True while the body is executing. Destroying a coroutine that is not suspended is undefined
    // behaviour, so the sweep passes over such records.
    bool running = false;
};

struct PendingStart {
    ObjectId object;
    Component* component;
};

}  // namespace

struct Runtime::State {
    ObjectId nextId = 1;
    std::unordered_map<ObjectId, GameObject*> objects;
    std::vector<Registration> registrations;
    // The active and persistent scenes both start as empty scenes rather than null, so loops over
    // the two need no null check.
    std::unique_ptr<Scene> active = std::make_unique<Scene>("", -2);
    std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);

    int buildDepth = 0;
    std::vector<ObjectId> built;  // objects made inside the current build scope

    // Holds ids of tree roots, not pointers, because an entry may already have been freed as part
    // of another tree by the time its turn comes.
    std::vector<ObjectId> destroyQueue;
    std::vector<PendingStart> starts;

    uint64_t nextCallSeq = 1;
    std::vector<DelayedCall> calls;
    std::vector<std::unique_ptr<RoutineRecord>> routines;

    FrameClock clock;
    std::function<void(float)> inputHook;
    std::function<void()> renderHook;
    bool quit = false;

    std::string pendingLoad;  // name of a scene to load at the end of the frame
    bool hasPendingLoad = false;
    std::vector<std::shared_ptr<SceneLoad>> asyncLoads;
    Scene* buildTarget = nullptr;  // scene a builder is filling, if any
};

Runtime::State& Runtime::state() {
    static State s;
    return s;
}

// ---- registry ----

ObjectId Runtime::registerObject(GameObject& o) {
    ObjectId id = state().nextId++;
    state().objects[id] = &o;
    return id;
}

void Runtime::unregisterObject(GameObject& o) {
    state().objects.erase(o.id());
}

bool isAlive(ObjectId id) {
    auto& objs = Runtime::state().objects;
    auto it = objs.find(id);
    return it != objs.end() && !it->second->isDestroyed();
}

// Returns null for an object that is marked destroyed even while it is still in the table, so
// callers treat it as gone before its memory is.
GameObject* objectById(ObjectId id) {
    auto& objs = Runtime::state().objects;
    auto it = objs.find(id);
    return it != objs.end() && !it->second->isDestroyed() ? it->second : nullptr;
}

// ---- building and activation ----

bool Runtime::building() {
    return state().buildDepth > 0;
}

Runtime::BuildScope::BuildScope() {
    ++state().buildDepth;
}

Runtime::BuildScope::~BuildScope() {
    State& s = state();
    // Only the outermost scope wakes anything; objects made in nested scopes wait for it, so hooks
    // see the complete structure.
    if (--s.buildDepth > 0) return;
    std::vector<ObjectId> ids;
    // Takes the list away first, so that objects built by the hooks below collect in a fresh list
    // for their own scope.
    ids.swap(s.built);
    std::vector<GameObject*> objs;
    for (ObjectId id : ids) {
        auto it = s.objects.find(id);
        if (it == s.objects.end()) continue;
        // The whole batch is made live before the first hook runs, because awaken() and
        // refreshShown() ignore objects that are not.
        it->second->live_ = true;
        objs.push_back(it->second);
    }
    awaken(objs);
}

// Inside a build scope the object is only noted and stays without hooks until the scope ends;
// outside one it is live at once.
void Runtime::noteBuilt(GameObject& o) {
    if (building())
        state().built.push_back(o.id());
    else
        o.live_ = true;
}

void Runtime::awaken(const std::vector<GameObject*>& objects) {
    // Two passes: every onCreate of the batch before any onShow.
    std::vector<ObjectId> ids;
    for (GameObject* o : objects) ids.push_back(o->id());
    for (ObjectId id : ids) {
        GameObject* o = objectById(id);
        // An object that is inactive now gets no onCreate here; hierarchyChanged() brings it back
        // through awaken() when it is activated.
        if (!o || !o->live_ || !o->activeInHierarchy()) continue;
        // Walks by index and reads the size each time, since a hook may attach further components
        // and make the vector reallocate.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_) continue;
            // Set before the hook, so that a nested awaken() reached from onCreate does not create
            // the component twice.
            c.created_ = true;
            c.onCreate();
        }
    }
    for (ObjectId id : ids) {
        GameObject* o = objectById(id);
        if (!o || !o->live_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) refreshShown(*o->components_[i]);
    }
}

void Runtime::hierarchyChanged(GameObject& root, bool nowActive) {
    // The part of the subtree whose activity follows root's.
    std::vector<GameObject*> affected;
    // Stops at a child that is switched off itself, along with all below it: its activity does not
    // change with root's. With root A, child B on and child C off, only A and B are affected.
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        if (o.pendingDestroy_ || !o.live_) return;
        affected.push_back(&o);
        for (Transform* t : o.transform().children())
            if (t->gameObject().activeSelf()) collect(t->gameObject());
    };
    collect(root);
    if (nowActive) {
        awaken(affected);
    } else {
        std::vector<ObjectId> ids;
        for (GameObject* o : affected) ids.push_back(o->id());
        for (ObjectId id : ids) {
            GameObject* o = objectById(id);
            if (!o) continue;
            // Hiding an object ends its routines for good; showing it again does not resume them.
            // Its delayed calls are left pending.
            stopRoutines(id, nullptr);
            for (size_t i = 0; i < o->components_.size(); ++i) refreshShown(*o->components_[i]);
        }
    }
}

// The one place that turns the separate conditions into onShow or onHide, and it does so only when
// the result changes. Callers can therefore call it freely after any change that might matter.
void Runtime::refreshShown(Component& c) {
    GameObject& o = *c.object_;
    bool want = o.live_ && !o.pendingDestroy_ && c.created_ && c.enabled_ && o.activeInHierarchy();
    if (want == c.shown_) return;
    // Stored before the hook runs, so that a nested call from within onShow or onHide compares
    // against the new state.
    c.shown_ = want;
    if (want) {
        // onStart is queued for runStarts() rather than called here. startQueued_ keeps a
        // component that is hidden and shown again before then from being queued twice.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            state().starts.push_back({o.id(), &c});
        }
        c.onShow();
    } else {
        c.onHide();
    }
}

void Runtime::componentAttached(Component& c) {
    GameObject& o = *c.object_;
    // Nothing happens for an object still being built or inactive; awaken() creates the component
    // later, when the object comes alive or is activated.
    if (!o.live_ || o.pendingDestroy_ || !o.activeInHierarchy()) return;
    c.created_ = true;
    c.onCreate();
    refreshShown(c);
}

// ---- destruction ----

void Runtime::queueDestroy(GameObject& root) {
    // Marks the whole tree at once, so that isAlive() and the update loops pass over it from now
    // on, but frees nothing: pointers held further up the call stack stay usable until
    // flushDestroyed().
    root.forEachInTree([](GameObject& o) {
        if (o.pendingDestroy_) return;
        o.pendingDestroy_ = true;
        cancelCallsOfObject(o.id());
    });
    state().destroyQueue.push_back(root.id());
}

void Runtime::teardown(GameObject& o) {
    stopRoutines(o.id(), nullptr);
    cancelCallsOfObject(o.id());
    // Hides every shown component before the first onDestroy, so that no component is destroyed
    // while a sibling on the same object is still shown.
    for (auto& c : o.components_) {
        if (c->shown_) {
            c->shown_ = false;
            c->onHide();
        }
    }
    for (auto& c : o.components_)
        if (c->created_) c->onDestroy();
}

void Runtime::flushDestroyed() {
    State& s = state();
    // Repeats until the queue stays empty, because onHide and onDestroy hooks may queue more
    // objects. The swap lets them push without disturbing the list being walked.
    while (!s.destroyQueue.empty()) {
        std::vector<ObjectId> queue;
        queue.swap(s.destroyQueue);
        for (ObjectId id : queue) {
            auto it = s.objects.find(id);
            if (it == s.objects.end()) continue;
            GameObject& root = *it->second;
            std::vector<GameObject*> tree;
            root.forEachInTree([&](GameObject& o) { tree.push_back(&o); });
            // The hooks of the whole tree run before any of its objects is freed, so a child's
            // onDestroy can still reach its parent.
            for (GameObject* o : tree) teardown(*o);
            if (Transform* p = root.transform_.parent_) {
                auto& sib = p->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), &root.transform_), sib.end());
                root.transform_.parent_ = nullptr;
            }
            std::unordered_set<GameObject*> doomed(tree.begin(), tree.end());
            auto& objs = root.scene_->objects_;
            // Unlink parent pointers first so no destructor walks into freed memory.
            for (GameObject* o : tree) {
                o->transform_.children_.clear();
                o->transform_.parent_ = nullptr;
            }
            objs.erase(std::remove_if(objs.begin(), objs.end(),
                                      [&](const std::unique_ptr<GameObject>& p) {
                                          return doomed.count(p.get()) > 0;
                                      }),
                       objs.end());
        }
    }
}

// ---- delayed calls ----

void Runtime::scheduleCall(Component& c, std::string_view op, float seconds) {
    // The name is checked when the call is made, so a misspelt operation is reported at its source
    // instead of being silently dropped when it falls due.
    bool known = std::any_of(c.operations_.begin(), c.operations_.end(),
                             [&](auto& entry) { return entry.first == op; });
    if (!ENGINE_CHECK(known, "invoke of an operation the component never defined")) return;
    if (c.object_->pendingDestroy_) return;
    State& s = state();
    // A negative delay counts as zero. Even then the call waits for a later frame, since
    // runDueCalls() requires the stored frame to be below the current one.
    s.calls.push_back({Time::time() + std::max(seconds, 0.0f), s.nextCallSeq++, Time::frameCount(),
                       c.object_->id(), &c, std::string(op)});
}

void Runtime::cancelCalls(const Component& c, std::string_view op) {
    auto& calls = state().calls;
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&](const DelayedCall& d) {
                                   // An empty operation name matches all calls of the component.
                                   return d.component == &c && (op.empty() || d.operation == op);
                               }),
                calls.end());
}

void Runtime::cancelCallsOfObject(ObjectId id) {
    auto& calls = state().calls;
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&](const DelayedCall& d) { return d.object == id; }),
                calls.end());
}

bool Runtime::hasCall(const Component& c, std::string_view op) {
    for (auto& d : state().calls)
        if (d.component == &c && (op.empty() || d.operation == op)) return true;
    return false;
}

void Runtime::runDueCalls() {
    State& s = state();
    double now = Time::time();
    uint64_t frame = Time::frameCount();
    // The due calls are listed by time and sequence number first, because running one may add or
    // cancel others. With calls 4 and 7 due at 1.0 and call 9 due at 0.5, the order at time 1.0 is
    // 9, 4, 7.
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& d : s.calls)
        if (d.due <= now + 1e-9 && d.frame < frame) due.emplace_back(d.due, d.seq);
    std::sort(due.begin(), due.end());
    for (auto& [when, seq] : due) {
        auto it = std::find_if(s.calls.begin(), s.calls.end(),
                               [seq = seq](const DelayedCall& d) { return d.seq == seq; });
        if (it == s.calls.end()) continue;  // cancelled by an earlier call
        DelayedCall call = std::move(*it);
        // Removed before it runs, so that an operation can schedule itself again and hasCall()
        // does not report the call in progress.
        s.calls.erase(it);
        if (!isAlive(call.object)) continue;
        for (auto& [name, fn] : call.component->operations_)
            if (name == call.operation) {
                fn();
                break;
            }
    }
}

// ---- routines ----

void Runtime::startRoutine(Component& c, Routine r) {
    // From here the handle has no owner until the record takes it, so the early exit for an
    // inactive object has to destroy it by hand.
    Routine::Handle h = r.release();
    if (!h) return;
    GameObject& o = *c.object_;
    if (o.pendingDestroy_ || !o.activeInHierarchy()) {
        log::warn("routine not started: object \"" + o.name() + "\" is inactive");
        h.destroy();
        return;
    }
    auto rec = std::make_unique<RoutineRecord>();
    rec->handle = h;
    rec->object = o.id();
    rec->component = &c;
    rec->lastFrame = Time::frameCount();
    // The body may start more routines and make the vector reallocate. The record is on the heap,
    // so this pointer stays valid where a reference into the vector would not.
    RoutineRecord* raw = rec.get();
    state().routines.push_back(std::move(rec));
    raw->running = true;
    h.resume();
    raw->running = false;
    if (h.done() || raw->cancelled) raw->cancelled = true;
}

void Runtime::stopRoutines(ObjectId id, const Component* only) {
    for (auto& r : state().routines)
        if (r->object == id && (!only || r->component == only)) r->cancelled = true;
}

void Runtime::resumeRoutines() {
    State& s = state();
    uint64_t frame = Time::frameCount();
    size_t count = s.routines.size();  // routines started now wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord* r = s.routines[i].get();
        // Skips routines that already ran this frame, including one started from an update earlier
        // in the same frame.
        if (r->cancelled || r->lastFrame >= frame) continue;
        if (!isAlive(r->object)) {
            r->cancelled = true;
            continue;
        }
        const RoutineWait& w = r->handle.promise().wait;
        bool ready = w.kind == RoutineWait::Kind::Frame ||
                     (w.kind == RoutineWait::Kind::GameTime && Time::time() + 1e-9 >= w.until) ||
                     (w.kind == RoutineWait::Kind::RealTime && Time::realTime() + 1e-9 >= w.until);
        if (!ready) continue;
        r->lastFrame = frame;
        r->running = true;
        r->handle.resume();
        r->running = false;
        if (r->handle.done()) r->cancelled = true;
    }
    // Drop finished and stopped routines.
    auto& v = s.routines;
    for (auto& r : v)
        if (r->cancelled && !r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& r) { return !r->handle; }), v.end());
}

size_t Runtime::pendingCallCount() {
    return state().calls.size();
}

size_t Runtime::routineCount() {
    size_t n = 0;
    // Stopped routines stay in the list until the next sweep and are left out of the count.
    for (auto& r : state().routines)
        if (!r->cancelled) ++n;
    return n;
}

// ---- the frame ----

void Runtime::setInputHook(std::function<void(float)> hook) {
    state().inputHook = std::move(hook);
}
void Runtime::setRenderHook(std::function<void()> hook) {
    state().renderHook = std::move(hook);
}
void Runtime::requestQuit() {
    state().quit = true;
}
bool Runtime::quitRequested() {
    return state().quit;
}
void Runtime::cancelQuit() {
    state().quit = false;
}

// Returns a snapshot, so hooks may create or hide components while the caller walks it. Callers
// check shown_ and pendingDestroy_ again, as an earlier hook may have changed either. Components
// without their onStart are left out, so onUpdate cannot come before it.
std::vector<Component*> Runtime::liveComponents() {
    std::vector<Component*> out;
    State& s = state();
    for (Scene* scene : {s.persistent.get(), s.active.get()})
        for (auto& o : scene->objects_) {
            if (o->pendingDestroy_ || !o->live_ || !o->activeInHierarchy()) continue;
            for (auto& c : o->components_)
                if (c->shown_ && c->started_) out.push_back(c.get());
        }
    return out;
}

void Runtime::runStarts() {
    State& s = state();
    std::vector<PendingStart> starts;
    // Components queued by an onStart hook land in the fresh list and start in the next frame.
    starts.swap(s.starts);
    for (auto& p : starts) {
        if (!isAlive(p.object)) continue;
        Component& c = *p.component;
        // Cleared even if the component is hidden now; otherwise refreshShown() would not queue it
        // again when it is next shown.
        c.startQueued_ = false;
        if (c.started_) continue;
        if (!c.shown_) continue;  // hidden again before its first frame: starts when shown
        c.started_ = true;
        c.onStart();
    }
    // Components hidden before they started go back on the queue when shown again.
}

void Runtime::runFixedStep() {
    Time::setInFixedStep(true);
    // Each step takes a new snapshot, so a component hidden in the first step of a frame is
    // missing from the second. Scene systems step after all components have moved.
    for (Component* c : liveComponents())
        if (c->shown_ && !c->object_->pendingDestroy_) c->onFixedUpdate();
    State& s = state();
    for (Scene* scene : {s.persistent.get(), s.active.get()})
        for (auto& [type, sys] : scene->systems_) sys->fixedStep(Time::kFixedDeltaTime);
    Time::setInFixedStep(false);
}

void Runtime::runUpdates() {
    for (Component* c : liveComponents())
        if (c->shown_ && !c->object_->pendingDestroy_) c->onUpdate();
}

void Runtime::sendTriggerEnter(GameObject& target, Collider& other) {
    if (target.pendingDestroy_) return;
    // Handlers may attach components, hence the index loop. Hidden components receive no trigger
    // events.
    for (size_t i = 0; i < target.components_.size(); ++i) {
        Component& c = *target.components_[i];
        if (c.shown_) c.onTriggerEnter(other);
    }
}

void Runtime::sendTriggerStay(GameObject& target, Collider& other) {
    if (target.pendingDestroy_) return;
    for (size_t i = 0; i < target.components_.size(); ++i) {
        Component& c = *target.components_[i];
        if (c.shown_) c.onTriggerStay(other);
    }
}

// The order is fixed by what each step needs: time is set before any hook reads it, starts come
// before updates, and freeing waits until updates, calls, routines and scene systems are done with
// their pointers. Rendering comes last and so shows the new scene in the frame that switched. A
// frame may run several fixed steps or none.
void Runtime::frame(float realSeconds) {
    State& s = state();
    FrameClock::Tick tick = s.clock.advance(realSeconds, Time::timeScale());
    Time::beginFrame(tick.realDelta, tick.scaledDelta);
    if (s.inputHook) s.inputHook(tick.realDelta);
    runStarts();
    for (int i = 0; i < tick.steps; ++i) runFixedStep();
    runUpdates();
    runDueCalls();
    resumeRoutines();
    for (Scene* scene : {s.persistent.get(), s.active.get()})
        for (auto& [type, sys] : scene->systems_) sys->lateFrame();
    flushDestroyed();
    performSceneChanges();
    if (s.renderHook) s.renderHook();
}

// ---- scenes ----

void Runtime::switchTo(std::unique_ptr<Scene> scene, const std::function<void(Scene&)>* builder) {
    // With a builder the new scene is filled here; a null builder means its objects already exist
    // and only need waking.
    State& s = state();
    // Tear the old scene down completely before the new one comes alive.
    for (auto& o : s.active->objects_)
        if (!o->transform().parent() && !o->pendingDestroy_) o->destroy();
    // Runs the destroy hooks while the old scene is still the active one.
    flushDestroyed();
    s.active = std::move(scene);
    if (builder) {
        // Declared first in the block, so it ends last: the new objects wake after buildTarget has
        // been cleared, and objects their hooks create do not count as part of the build.
        BuildScope scope;
        s.buildTarget = s.active.get();
        (*builder)(*s.active);
        s.buildTarget = nullptr;
    } else {
        // Built earlier in the background; bring its objects to life now.
        std::vector<GameObject*> objs;
        for (auto& o : s.active->objects_) {
            o->live_ = true;
            objs.push_back(o.get());
        }
        awaken(objs);
    }
    log::info("Scene loaded: " + s.active->name());
}

void Runtime::loadSceneNow(std::string_view name) {
    State& s = state();
    for (auto& r : s.registrations)
        if (r.name == name) {
            switchTo(std::make_unique<Scene>(r.name, r.buildIndex), &r.builder);
            return;
        }
    log::error("no scene named \"" + std::string(name) + "\"");
}

void Runtime::performSceneChanges() {
    State& s = state();
    if (s.hasPendingLoad) {
        // Request and background loads are cleared before loading, so that a hook of the new scene
        // can ask for another load, which is then handled in the next frame.
        s.hasPendingLoad = false;
        for (auto& load : s.asyncLoads) load->cancelled_ = true;
        s.asyncLoads.clear();
        loadSceneNow(s.pendingLoad);
        return;
    }
    if (s.asyncLoads.empty()) return;
    // One background load advances per frame; the oldest first.
    std::shared_ptr<SceneLoad> load = s.asyncLoads.front();
    const Registration* reg = nullptr;
    for (auto& r : s.registrations)
        if (r.name == load->name_) reg = &r;
    if (!reg) {
        s.asyncLoads.erase(s.asyncLoads.begin());
        return;
    }
    // A background load takes two turns: the first builds the objects and reports 0.9, the next
    // switches over and reports 1.0.
    if (load->stage_ == 0) {
        // Build the objects now, hooks held back, while the old scene keeps running.
        load->staged_ = std::make_unique<Scene>(reg->name, reg->buildIndex);
        // The depth is raised by hand because the end of a BuildScope would wake the objects. For
        // the same reason the built list is cleared afterwards, or the next scope would wake them
        // while the old scene is still active.
        ++s.buildDepth;
        s.buildTarget = load->staged_.get();
        reg->builder(*load->staged_);
        s.buildTarget = nullptr;
        --s.buildDepth;
        s.built.clear();
        load->stage_ = 1;
        load->progress_ = 0.9f;
        return;
    }
    // Taken off the list before the switch, whose hooks may add loads of their own; the local
    // shared pointer keeps this one alive.
    s.asyncLoads.erase(s.asyncLoads.begin());
    switchTo(std::move(load->staged_), nullptr);
    load->progress_ = 1.0f;
    load->done_ = true;
}

// A clash in either name or index leaves the list as it was, so a lookup by one or the other has
// at most one answer.
void SceneManager::registerScene(std::string name, int buildIndex, SceneBuilder builder) {
    auto& regs = Runtime::state().registrations;
    for (auto& r : regs) {
        if (!ENGINE_CHECK(r.name != name && r.buildIndex != buildIndex,
                          "scene names and build indexes are unique"))
            return;
    }
    regs.push_back({std::move(name), buildIndex, std::move(builder)});
}

bool SceneManager::hasScene(std::string_view name) {
    // buildIndexOf() gives -1 for an unknown name, so a scene must be registered with an index of
    // zero or more to be found here.
    return buildIndexOf(name) >= 0;
}

std::string SceneManager::nameOf(int buildIndex) {
    for (auto& r : Runtime::state().registrations)
        if (r.buildIndex == buildIndex) return r.name;
    return {};
}

int SceneManager::buildIndexOf(std::string_view name) {
    for (auto& r : Runtime::state().registrations)
        if (r.name == name) return r.buildIndex;
    return -1;
}

void SceneManager::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        log::error("no scene named \"" + std::string(name) + "\"");
        return;
    }
    auto& s = Runtime::state();
    // Only records the request; performSceneChanges() acts on it at the end of the frame. Of
    // several requests in one frame the last one counts.
    s.pendingLoad = std::string(name);
    s.hasPendingLoad = true;
}

void SceneManager::loadScene(int buildIndex) {
    for (auto& r : Runtime::state().registrations)
        if (r.buildIndex == buildIndex) {
            loadScene(r.name);
            return;
        }
    log::error("no scene with build index " + std::to_string(buildIndex));
}

std::shared_ptr<const SceneLoad> SceneManager::loadSceneAsync(std::string_view name) {
    // The caller gets a handle in every case; for an unknown name it is marked cancelled and never
    // enters the queue.
    auto load = std::make_shared<SceneLoad>();
    load->name_ = std::string(name);
    if (!hasScene(name)) {
        log::error("no scene named \"" + std::string(name) + "\"");
        load->cancelled_ = true;
        return load;
    }
    Runtime::state().asyncLoads.push_back(load);
    return load;
}

std::shared_ptr<const SceneLoad> SceneManager::backgroundLoad() {
    auto& loads = Runtime::state().asyncLoads;
    return loads.empty() ? nullptr : loads.front();
}

Scene& SceneManager::activeScene() {
    return *Runtime::state().active;
}
Scene* Runtime::buildTarget() {
    return state().buildTarget;
}
Scene& SceneManager::persistentScene() {
    return *Runtime::state().persistent;
}

bool SceneManager::loadPending() {
    auto& s = Runtime::state();
    return s.hasPendingLoad || !s.asyncLoads.empty();
}

void dontDestroyOnLoad(GameObject& object) {
    Runtime::keepAcrossLoads(object);
}

void Runtime::keepAcrossLoads(GameObject& object) {
    // The whole tree moves, even when a child was passed in, since a tree split over two scenes
    // would lose part of itself at the next switch.
    GameObject* root = &object;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    Scene& from = root->scene();
    Scene& to = SceneManager::persistentScene();
    if (&from == &to) return;
    std::vector<GameObject*> tree;
    root->forEachInTree([&](GameObject& o) { tree.push_back(&o); });
    std::unordered_set<GameObject*> moving(tree.begin(), tree.end());
    auto& src = from.objects_;
    for (auto it = src.begin(); it != src.end();) {
        if (moving.count(it->get())) {
            (*it)->scene_ = &to;
            // Ownership moves but the object keeps its address, so pointers to it and its entry in
            // the id table stay valid.
            to.objects_.push_back(std::move(*it));
            it = src.erase(it);
        } else {
            ++it;
        }
    }
}

void Runtime::shutdown() {
    State& s = state();
    // Destroy everything while the hooks can still run against a consistent world.
    for (Scene* scene : {s.active.get(), s.persistent.get()})
        for (auto& o : scene->objects_)
            if (!o->transform().parent() && !o->pendingDestroy_) o->destroy();
    flushDestroyed();
    // Destroying objects only flags their routines, so the handles still have to be destroyed here
    // before the records go.
    for (auto& r : s.routines)
        if (r->handle) r->handle.destroy();
    s.routines.clear();
    s.calls.clear();
    s.starts.clear();
    s.active = std::make_unique<Scene>("", -2);
    s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    // Scenes have to be registered again before the next load. nextId, by contrast, is not reset,
    // so an id kept from before a shutdown does not match a new object.
    s.registrations.clear();
    s.asyncLoads.clear();
    s.hasPendingLoad = false;
    s.pendingLoad.clear();
    s.buildDepth = 0;
    s.built.clear();
    s.clock.reset();
    s.inputHook = nullptr;
    s.renderHook = nullptr;
    s.quit = false;
    Time::resetForTest();
}

namespace {
// The scenes go first: their objects' destroy hooks run against a world that still stands.
const bool kReset = ProgramReset::add(
    "Runtime", {}, [] { Runtime::resetForTest(); }, ResetStage::World);
}  // namespace

}  // namespace engine
