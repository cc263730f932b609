/*
 * Checks the life of objects and components by recording hook calls in one shared list and
 * comparing their exact order. A test changes the tree, runs frames, then takes the list, which
 * empties it for the next comparison. Together the tests fix when hooks run: creation and showing
 * right away or at the end of a build, starting at the next frame, and destruction at the end of
 * the current one. The rest covers transform arithmetic, templates, and references that outlive
 * their object.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;
using testing::ElementsAre;

namespace {

// Kept outside the components so that events can still be read after the component that wrote them
// has been destroyed.
std::vector<std::string> g_events;

/// Appends "<name>.<hook>" for every hook it receives.
class Recorder : public Component {
  public:
    explicit Recorder(std::string name) : name_(std::move(name)) {}
    // Each callback runs after its hook has been noted, so whatever the callback causes appears
    // later in the list than the hook itself.
    std::function<void()> whenCreated, whenShown, whenStarted, whenUpdated;

  protected:
    void onCreate() override {
        note("create");
        if (whenCreated) whenCreated();
    }
    void onStart() override {
        note("start");
        if (whenStarted) whenStarted();
    }
    void onUpdate() override {
        note("update");
        if (whenUpdated) whenUpdated();
    }
    void onShow() override {
        note("show");
        if (whenShown) whenShown();
    }
    void onHide() override { note("hide"); }
    void onDestroy() override { note("destroy"); }

  private:
    void note(const char* hook) { g_events.push_back(name_ + "." + hook); }
    std::string name_;
};

class ObjectsTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
    // Handing the list over and leaving an empty one means each expectation sees just the events
    // since the last take.
    std::vector<std::string> take() { return std::exchange(g_events, {}); }
};

TEST_F(ObjectsTest, BuildRunsEveryCreateBeforeAnyShowThenStartsNextFrame) {
    SceneManager::registerScene("A", 0, [](Scene& s) {
        auto& a = s.createObject("a");
        a.addComponent<Recorder>("a");
        auto& b = s.createObject("b");
        b.addComponent<Recorder>("b");
        auto& hidden = s.createObject("hidden");
        hidden.addComponent<Recorder>("hidden");
        hidden.setActive(false);
    });
    Runtime::loadSceneNow("A");
    // The hidden object has no entry at all: being inactive at the end of the build delays its
    // create as well as its show.
    EXPECT_THAT(take(), ElementsAre("a.create", "b.create", "a.show", "b.show"));
    frames(1);
    EXPECT_THAT(take(), ElementsAre("a.start", "b.start", "a.update", "b.update"));

    // An object inactive at build time is created when it is first shown.
    SceneManager::activeScene().findByName("hidden", true)->setActive(true);
    EXPECT_THAT(take(), ElementsAre("hidden.create", "hidden.show"));
    frames(1);
    // The new start comes ahead of all updates, even those of older objects, so starting is a pass
    // of its own before updating.
    EXPECT_THAT(take(), ElementsAre("hidden.start", "a.update", "b.update", "hidden.update"));
}

TEST_F(ObjectsTest, HidingAndShowingFollowsTheHierarchyAndTheEnabledFlag) {
    auto& parent = SceneManager::activeScene().createObject("parent");
    auto& child = SceneManager::activeScene().createObject("child", &parent);
    auto& rec = child.addComponent<Recorder>("child");
    EXPECT_THAT(take(), ElementsAre("child.create", "child.show"));

    // Hiding the parent hides the child in effect but leaves the child's own flag set, which is
    // why the two queries differ.
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_THAT(take(), ElementsAre("child.hide"));
    // The child is already hidden through its parent, so clearing its own flag gives no second
    // hide.
    child.setActive(false);
    parent.setActive(true);
    EXPECT_THAT(take(), ElementsAre());  // still hidden by its own flag
    child.setActive(true);
    EXPECT_THAT(take(), ElementsAre("child.show"));

    // Disabling happens before the first frame, so the start is still owed. It is paid in the
    // first frame after the component is enabled again, ahead of that frame's update.
    rec.setEnabled(false);
    EXPECT_THAT(take(), ElementsAre("child.hide"));
    frames(1);
    EXPECT_THAT(take(), ElementsAre());  // disabled: no start, no update
    rec.setEnabled(true);
    frames(1);
    EXPECT_THAT(take(), ElementsAre("child.show", "child.start", "child.update"));
}

TEST_F(ObjectsTest, ObjectsMadeDuringAFrameActFromTheNextAndDestroyIsQueued) {
    auto& spawner = SceneManager::activeScene().createObject("spawner");
    auto& rec = spawner.addComponent<Recorder>("spawner");
    frames(1);
    take();
    GameObject* spawned = nullptr;
    // The guard limits this to one spawn, as the callback runs again on later frames. It captures
    // locals by reference, so frames that run it must stay within this test.
    rec.whenUpdated = [&] {
        if (spawned) return;
        spawned = &SceneManager::activeScene().createObject("late");
        spawned->addComponent<Recorder>("late");
    };
    frames(1);
    // The new object is created and shown inside the spawner's update, but gets no start or update
    // of its own in that frame.
    EXPECT_THAT(take(), ElementsAre("spawner.update", "late.create", "late.show"));
    frames(1);
    EXPECT_THAT(take(), ElementsAre("late.start", "spawner.update", "late.update"));

    // The id is saved first because the pointer may be used just until the end of the frame; after
    // that the object can be asked for by id alone.
    ObjectId id = spawned->id();
    spawned->destroy();
    EXPECT_TRUE(spawned->isDestroyed());
    EXPECT_FALSE(isAlive(id));
    EXPECT_EQ(SceneManager::activeScene().findByName("late"), nullptr);
    EXPECT_THAT(take(), ElementsAre());  // hooks wait for the end of the frame
    frames(1);
    // The object queued for destruction gets no update in its last frame, and its hide comes
    // before its destroy.
    EXPECT_THAT(take(), ElementsAre("spawner.update", "late.hide", "late.destroy"));
    EXPECT_EQ(objectById(id), nullptr);
}

// The builder sets the value after addComponent has returned, so the create hook can see 7 if
// hooks are held back until the whole template is built. The position passed to instantiate must
// be in place by then too.
TEST_F(ObjectsTest, TemplatesBuildWithFieldsSetBeforeHooksRun) {
    struct Spawned : Component {
        int value = 0;
        int seenAtCreate = -1;
        Vec3 positionAtCreate;
        void onCreate() override {
            seenAtCreate = value;
            positionAtCreate = transform().position();
        }
    };
    Template tmpl{
        "Car", [](GameObject& root) {
            root.setTag("Player");
            root.addComponent<Spawned>().value = 7;
            root.scene().createObject("Wheel", &root).transform().setLocalPosition({1, 0, 0});
        }};
    GameObject& car = instantiate(tmpl, {10, 1, 0}, Quat::euler(0, 90, 0));
    auto* s = car.getComponent<Spawned>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->seenAtCreate, 7);
    EXPECT_EQ(s->positionAtCreate, Vec3(10, 1, 0));
    EXPECT_EQ(findWithTag("Player"), &car);
    // The child's local +X is the world's -Z after a 90° turn about Y.
    Vec3 wheel = car.transform().find("Wheel")->position();
    // The wheel's offset (1, 0, 0) turns into (0, 0, -1), and adding the car's (10, 1, 0) gives
    // (10, 1, -1).
    EXPECT_NEAR(wheel.x, 10, 1e-5);
    EXPECT_NEAR(wheel.z, -1, 1e-5);
}

TEST_F(ObjectsTest, TransformsComposeThroughParents) {
    auto& a = SceneManager::activeScene().createObject("a");
    auto& b = SceneManager::activeScene().createObject("b", &a);
    a.transform().setPosition({0, 5, 0});
    a.transform().setLocalScale({2, 2, 2});
    a.transform().setRotation(Quat::euler(0, 90, 0));
    b.transform().setLocalPosition({0, 0, 1});
    Vec3 p = b.transform().position();
    // Scale applies first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the
    // turn about Y takes it to (2, 0, 0), and the parent's position makes it (2, 5, 0).
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 5, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    Vec3 f = b.transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-5);

    // Detaching keeps the world pose.
    b.transform().setParent(nullptr);
    // The local values have to be rewritten for this: with no parent left, b itself must hold
    // position x 2 and scale 2, where it had 0 and 1 before.
    EXPECT_NEAR(b.transform().position().x, 2, 1e-5);
    EXPECT_NEAR(b.transform().lossyScale().x, 2, 1e-5);

    // The angles survive the trip through a quaternion, within a wider tolerance than the
    // positions because of the extra trigonometry.
    Vec3 e = Quat::euler(30, 45, 10).eulerAngles();
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST_F(ObjectsTest, RefsAndGuardedCallbacksTurnInertWhenTheObjectGoes) {
    auto& o = SceneManager::activeScene().createObject("o");
    auto& rec = o.addComponent<Recorder>("o");
    Ref<Recorder> ref(&rec);
    int calls = 0;
    auto cb = rec.guarded([&] { ++calls; });
    cb();
    o.destroy();
    // The object is still waiting for the end of the frame here, yet the wrapped call already does
    // nothing, so the count stays at 1. The reference is empty at this point too, and stays so
    // once the frame has removed the object.
    cb();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ref.get(), nullptr);
    frames(1);
    EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
