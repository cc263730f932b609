/*
 * Builds ghost vehicle templates and adds the record widgets to race screens that already exist.
 * The entry point puts the split, recorder and ghost components on one "RunRecords" object first,
 * because the map and the results times are then given pointers to them. One record key ties the
 * parts together: the same string goes to the splits, the ghost and the results, and an empty one
 * leaves the recorder and ghost pointers null. The helpers create the widgets and store their
 * addresses in the component that owns the figures.
 */
#include "scenes/race_hud_extras.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "effects/looks.h"
#include "platform/physics/vehicle.h"
#include "race/BestTimeResults.h"
#include "race/CircuitPath.h"
#include "race/GameOverMenuManager.h"
#include "race/GhostPlayer.h"
#include "race/GhostRecorder.h"
#include "race/Minimap.h"
#include "race/Speedometer.h"
#include "race/SplitTimes.h"
#include "race/level_data.h"
#include "scenes/player_vehicles.h"
#include "scenes/race_screens.h"
#include "scenes/ui_kit.h"

using namespace engine;
using kit::Layout;
namespace theme = kit::theme;

namespace scenes {

namespace {

/// HUD backs: the clock's panel, a little more see-through over the road.
constexpr Color kHudBack = Color(theme::panel.r, theme::panel.g, theme::panel.b, 0.85f);

/// A bare root with a "Visual" object per wheel where the preset's springs hold it at rest,
/// dressed in `look` and made see-through.
Template ghostOf(const char* name, VehicleVisuals look, const physics::VehiclePreset& preset) {
    // Look and preset are captured by value, since the template can be built long after this call
    // has returned.
    return {name, [look, preset](GameObject& root) {
                const auto& wheels = preset.vehicle.wheels;
                // Each wheel is taken to carry an equal share of the weight: a body of 1200 kg on
                // four wheels puts 1200 * 9.81 / 4 = 2943 N on each. The lower bound of 1 avoids a
                // division by zero for a preset without wheels.
                const float load = preset.body.mass * 9.81f /
                                   static_cast<float>(std::max<size_t>(wheels.size(), 1));
                std::vector<GameObject*> visuals;
                for (size_t i = 0; i < wheels.size(); ++i) {
                    const physics::WheelSetup& w = wheels[i];
                    GameObject& wheel =
                        root.scene().createObject("Wheel" + std::to_string(i + 1), &root);
                    wheel.transform().setLocalPosition(w.connectionPoint);
                    GameObject& visual = root.scene().createObject("Visual", &wheel);
                    // A loaded spring is shorter than its rest length by load / stiffness. With a
                    // rest length of 0.3 m, 3000 N and 30000 N/m, the wheel hangs 0.3 - 0.1 = 0.2
                    // m along its direction.
                    const float drop = w.suspensionRestLength - load / w.suspensionStiffness;
                    visual.transform().setLocalPosition(w.direction * drop);
                    visuals.push_back(&visual);
                }
                // An empty look leaves the wheel objects bare. A given one receives them in the
                // preset's wheel order.
                if (look) look(root, std::span<GameObject* const>(visuals));
                // Comes after the look, so that what the look has put on the root is there when it
                // is made see-through.
                GhostPlayer::makeSeeThrough(root);
            }};
}

void buildSplitPopup(GameObject& hud, SplitTimes& splits) {
    ui::Image& back =
        kit::image(hud, "SplitPopup", Layout::at({0.5f, 0}, {330, 46}, {0, 170}), kHudBack, 14);
    // The back must not catch the pointer, which also works the on-screen buttons.
    back.blocksInput = false;
    GameObject& popup = back.gameObject();
    splits.nameText = &kit::label(popup, "SplitName", Layout::at({0, 0.5f}, {90, 40}, {63, 0}), "",
                                  20, theme::muted, ui::Align::Left);
    splits.timeText = &kit::label(popup, "SplitTime", Layout::at({0.5f, 0.5f}, {120, 40}, {6, 0}),
                                  "", 26, theme::text);
    splits.timeText->bold = true;
    splits.differenceText =
        &kit::label(popup, "SplitDifference", Layout::at({1, 0.5f}, {90, 40}, {-59, 0}), "", 26,
                    theme::text, ui::Align::Right);
    splits.differenceText->bold = true;
    // Starts hidden; the component gets the root below, so that it can show the three labels as
    // one.
    popup.setActive(false);
    splits.popup = &popup;
}

void buildSpeedometer(Scene& scene, GameObject& hud) {
    ui::Image& back =
        kit::image(hud, "Speedometer", Layout::at({0.5f, 1}, {150, 150}, {0, -86}), kHudBack, 75);
    back.blocksInput = false;
    GameObject& dialObj = scene.createObject("Dial", &back.gameObject());
    auto& dial = dialObj.addComponent<ui::Shapes>();
    dial.layout = Layout::fill();
    auto& meter = back.gameObject().addComponent<Speedometer>();
    meter.dial = &dial;
    meter.speedText = &kit::label(back.gameObject(), "SpeedText",
                                  Layout::at({0.5f, 0.5f}, {120, 50}, {0, -4}), "0", 42);
    meter.speedText->bold = true;
    kit::label(back.gameObject(), "SpeedUnit", Layout::at({0.5f, 0.5f}, {100, 24}, {0, 32}), "km/h",
               17, theme::muted);
}

void buildMinimap(Scene& scene, GameObject& hud, const HudExtrasOptions& o, GhostPlayer* ghost) {
    // Centred 196 below the top edge and 190 high, the map spans 101 to 291. That keeps it clear
    // of the pause and reset buttons, which end at 44 + 32 = 76.
    ui::Image& back =
        kit::image(hud, "Minimap", Layout::at({1, 0}, {190, 190}, {-115, 196}), kHudBack, 14);
    back.blocksInput = false;
    GameObject& viewObj = scene.createObject("MapView", &back.gameObject());
    auto& view = viewObj.addComponent<ui::Shapes>();
    view.layout = Layout::fill();
    auto& map = back.gameObject().addComponent<Minimap>();
    map.view = &view;
    map.track = o.track;
    map.circuit = o.circuit;
    map.goal = o.goal;
    map.opponents = o.opponents;
    // Null for a run without a record key.
    map.ghost = ghost;
}

void buildResultsTimes(GameObject& panel, BestTimeResults& times) {
    // Left of the stars: the run's time and the best; right of them: the splits.
    GameObject& timeBlock = kit::group(panel, "RunTime", Layout::at({0, 0}, {200, 80}, {120, 146}));
    times.timeCaption = &kit::label(timeBlock, "Caption", Layout::at({0.5f, 0}, {200, 24}, {0, 12}),
                                    "TIME", 18, theme::muted);
    times.timeText =
        &kit::label(timeBlock, "timeText", Layout::at({0.5f, 0}, {200, 44}, {0, 48}), "", 36);
    times.timeText->bold = true;
    times.timeBlock = &timeBlock;
    times.bestText = &kit::label(panel, "bestText", Layout::at({0, 0}, {220, 28}, {120, 204}), "",
                                 19, theme::gold);
    times.bestText->bold = true;

    GameObject& splitBlock =
        kit::group(panel, "Splits", Layout::at({1, 0}, {180, 230}, {-104, 221}));
    kit::label(splitBlock, "Caption", Layout::at({0.5f, 0}, {180, 24}, {0, 12}), "SPLITS", 18,
               theme::muted);
    // Eight rows fit the block: the last is centred at 38 + 7 * 24 = 206 and ends at 218, within
    // the height of 230. More rows need a taller block.
    constexpr int kRows = 8;
    for (int i = 0; i < kRows; ++i) {
        GameObject& row = kit::group(splitBlock, "Split" + std::to_string(i + 1),
                                     Layout::at({0.5f, 0}, {180, 24}, {0, 38.0f + i * 24}));
        BestTimeResults::Row r;
        r.row = &row;
        r.name = &kit::label(row, "Name", Layout::at({0, 0.5f}, {60, 24}, {30, 0}), "", 17,
                             theme::muted, ui::Align::Left);
        r.time = &kit::label(row, "Time", Layout::at({0, 0.5f}, {66, 24}, {98, 0}), "", 17,
                             theme::text, ui::Align::Right);
        r.difference = &kit::label(row, "Difference", Layout::at({1, 0.5f}, {52, 24}, {-26, 0}), "",
                                   17, theme::text, ui::Align::Right);
        r.difference->bold = true;
        // Each row starts hidden, so a run with fewer splits than rows leaves no blank entries
        // showing.
        row.setActive(false);
        times.rows.push_back(r);
    }
    times.splitBlock = &splitBlock;
}

}  // namespace

// The look is handed one visual per wheel of the preset, so the car look has to go with the car
// preset, and likewise for the bike below.
Template ghostCar(int id) {
    return ghostOf("GhostCar", carLook(id), physics::carPreset());
}

Template ghostBike(int id) {
    return ghostOf("GhostBike", bikeLook(id), physics::motorbikePreset());
}

void buildRaceHudExtras(Scene& scene, const RaceScreens& screens, const HudExtrasOptions& o) {
    if (!screens.canvas) return;
    // The HUD is found by its object name. Without a child of that name the widgets go straight
    // onto the canvas.
    Transform* hudT = screens.canvas->transform().find("HUD");
    GameObject& hud = hudT ? hudT->gameObject() : *screens.canvas;

    // A scene object of its own rather than a child of the HUD, so hiding the HUD does not switch
    // the records off.
    GameObject& records = scene.createObject("RunRecords");
    auto& splits = records.addComponent<SplitTimes>();
    splits.recordKey = o.recordKey;
    buildSplitPopup(hud, splits);

    GhostRecorder* recorder = nullptr;
    GhostPlayer* ghost = nullptr;
    if (!o.recordKey.empty()) {
        recorder = &records.addComponent<GhostRecorder>();
        ghost = &records.addComponent<GhostPlayer>();
        ghost->recordKey = o.recordKey;
        ghost->looks = o.ghostLooks;
    }

    // Photo mode keeps the picture clear of the gauges.
    if (!effects::photoMode()) {
        buildSpeedometer(scene, hud);
        if (o.track || o.circuit) buildMinimap(scene, hud, o, ghost);
    }

    if (screens.resultsPanel && screens.results) {
        // The component sits on the results screen's root, while its widgets go onto the panel
        // inside it.
        auto& times = screens.results->gameObject().addComponent<BestTimeResults>();
        times.recordKey = o.recordKey;
        times.splitTimes = &splits;
        times.recorder = recorder;
        buildResultsTimes(*screens.resultsPanel, times);
    }
}

}  // namespace scenes
