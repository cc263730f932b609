// Scripts find widgets by name or by path and print what they show.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/app/script.h"
#include "platform/render/components.h"
#include "platform/render/render_server_base_internal.h"
#include "platform/ui/widgets.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

// Each test starts with the scene Menu freshly built and loaded, so a click that flips a toggle in
// one test does not carry over to another. The object names and depths matter: the tests rely on
// duplicate names at different levels.
class ScriptTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::registerScene("Menu", 0, [](Scene& s) {
            // Popup/Panel/Row/requiredCoins, a second requiredCoins elsewhere, and a label
            // nearer to the pop-up than the one in its row.
            GameObject& popup = s.createObject("Popup");
            GameObject& panel = s.createObject("Panel", &popup);
            GameObject& row = s.createObject("Row", &panel);
            s.createObject("requiredCoins", &row).addComponent<ui::Label>().text = "450";
            // Other exists but sits at the root, so the lookup of Popup/Other has to fail because
            // of its place and not because the name is unknown.
            s.createObject("Other").addComponent<ui::Label>().text = "x";
            s.createObject("requiredCoins", &s.createObject("Shop"))
                .addComponent<ui::Label>()
                .text = "700";
            // This Title is one level below Popup and the next one is three levels below. Panel
            // was created before it, so a depth-first walk would meet "deep" first; only a search
            // by level gives "near".
            s.createObject("Title", &popup).addComponent<ui::Label>().text = "near";
            s.createObject("Title", &row).addComponent<ui::Label>().text = "deep";
            auto& bar = s.createObject("fillBar", &panel).addComponent<ui::Image>();
            bar.fill = ui::FillMethod::Horizontal;
            bar.fillAmount = 0.5f;
            s.createObject("toggleSound", &panel).addComponent<ui::Toggle>().setIsOn(true);
            GameObject& hidden = s.createObject("hiddenToggle", &panel);
            hidden.addComponent<ui::Toggle>();
            hidden.setActive(false);
            s.createObject("plain", &panel);
        });
        Runtime::loadSceneNow("Menu");
    }

    // Drives a script to its end, stepping one engine frame each time the runner asks to go on.
    // There is no frame limit here, so the text passed in has to finish or fail by itself.
    std::string run(const std::string& text) {
        std::ostringstream out;
        ScriptRunner runner(out);
        runner.loadText(text);
        while (runner.beforeFrame() == ScriptRunner::State::Running) frames(1);
        // On failure the lines printed so far are dropped and only the error comes back.
        if (runner.state() == ScriptRunner::State::Failed) return "error: " + runner.error();
        return out.str();
    }
};

TEST_F(ScriptTest, APathFindsTheNearestObjectOfEachNameBelowTheOneBefore) {
    struct Row {
        const char* path;
        const char* found;  // the label's text, or nullptr for none
    } rows[] = {
        {"requiredCoins", "450"},        // the first of the scene
        {"Popup/requiredCoins", "450"},  // two levels between, not named
        {"Shop/requiredCoins", "700"},
        {"Popup/Panel/Row/requiredCoins", "450"},  // every level named still works
        {"Popup/Title", "near"},                   // the nearest, not the first in the tree
        {"Popup/Row/Title", "deep"},
        {"Shop/Title", nullptr},
        {"Popup/Other", nullptr},  // not below it
        {"Nowhere/requiredCoins", nullptr},
        {"Popup/", nullptr},
    };
    for (const Row& r : rows) {
        GameObject* o = ScriptRunner::findObject(r.path);
        if (!r.found) {
            EXPECT_EQ(o, nullptr) << r.path;
            continue;
        }
        // An assertion rather than an expectation, because the next line dereferences the object.
        ASSERT_NE(o, nullptr) << r.path;
        EXPECT_EQ(o->getComponent<ui::Label>()->text, r.found) << r.path;
    }
}

// The toggle is printed on both sides of the click to show that the click changed it from on to
// off. The inactive toggle is still found and reports both its visibility and its state.
TEST_F(ScriptTest, PrintShowsLabelsTogglesFillsAndVisibility) {
    EXPECT_EQ(run("print Popup/requiredCoins\n"
                  "print fillBar\n"
                  "print toggleSound\n"
                  "click toggleSound\n"
                  "print toggleSound\n"
                  "print hiddenToggle\n"
                  "print Popup/plain\n"),
              "Popup/requiredCoins: 450\n"
              "fillBar: fill 0.500\n"
              "toggleSound: on\n"
              "toggleSound: off\n"
              "hiddenToggle: inactive, off\n"
              "Popup/plain: active\n");
    // The error quotes the whole path, although Shop itself exists and only Title is missing below
    // it.
    EXPECT_EQ(run("print Shop/Title\n"), "error: script line 1: no object named \"Shop/Title\"");
}

/// The null server's bookkeeping, with the pictures asked of it written down; paths under
/// "/unwritable/" fail as a full disk would.
class CapturingServer final : public render_internal::RenderServerBase {
  public:
    CapturingServer() : RenderServerBase({1280, 720}) {}
    std::vector<std::string> written;
    Status capture(const std::string& path, int sizeFactor) override {
        if (path.starts_with("/unwritable/")) return Error{"capture: could not write " + path};
        written.push_back(path + " x" + std::to_string(sizeFactor));
        return {};
    }
};

TEST_F(ScriptTest, CaptureSavesTheWindowsPictureOrStopsTheRunWhenItCannot) {
    // Headless, nothing draws: the run stops and says why rather than going on without it.
    EXPECT_EQ(run("capture /tmp/menu.png\n"),
              "error: script line 1: \"/tmp/menu.png\" was not written: the headless renderer "
              "draws no pictures");
    EXPECT_EQ(run("capture\n"), "error: script line 1: \"capture\" takes 1 argument");

    CapturingServer server;
    Graphics::install(&server);
    EXPECT_EQ(run("capture a.png\nprint Other\ncapture b.png\ncapture /unwritable/c.png\n"),
              "error: script line 4: \"/unwritable/c.png\" was not written: capture: could not "
              "write /unwritable/c.png");
    EXPECT_EQ(server.written, (std::vector<std::string>{"a.png x1", "b.png x1"}));
    EXPECT_EQ(run("capture a.png\n"), "capture: a.png\n");
    Graphics::install(nullptr);
}

}  // namespace
}  // namespace engine
