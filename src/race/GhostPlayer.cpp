/*
 * Loads the stored ghost for recordKey, restores the best time from it if needed, and replays its
 * samples one per physics step. onStart places the ghost at sample 0; onFixedUpdate holds it there
 * until the game starts, then moves it on by step_ and deactivates it after the last sample. run_
 * and ghost_ stay empty when no ghost is to be shown, which makes the later updates return at
 * once.
 */
#include "race/GhostPlayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/render/components.h"
#include "race/VehicleSpawner.h"
#include "state/BestTimes.h"
#include "state/GhostFiles.h"
#include "state/MConstants.h"

using namespace engine;

namespace {
constexpr const char* kShowGhostKey = "ShowGhost";
}  // namespace

bool GhostPlayer::ghostShown() {
    return Prefs::getInt(kShowGhostKey, 1) != 0;
}

void GhostPlayer::setGhostShown(bool shown) {
    Prefs::setInt(kShowGhostKey, shown ? 1 : 0);
}

void GhostPlayer::makeSeeThrough(GameObject& root) {
    // One see-through copy of each material, shared like the originals.
    std::vector<std::pair<Material, Material>> copies;
    // Looks up earlier copies first, so parts sharing a material still share one afterwards. A
    // null material gets a copy of the default description.
    auto ghostOf = [&copies](const Material& m) {
        for (auto& [original, copy] : copies)
            if (original == m) return copy;
        MaterialDesc d = m ? m.desc() : MaterialDesc{};
        // Scales the material's own alpha: 1 becomes 0.45, and 0.5 becomes 0.225.
        d.color.a *= kAlpha;
        // Capped at 1 per channel: a blue of 0.9 plus 0.32 stays at 1.
        d.emission = {std::min(1.0f, d.emission.r + kGlow.r),
                      std::min(1.0f, d.emission.g + kGlow.g),
                      std::min(1.0f, d.emission.b + kGlow.b)};
        d.transparent = true;
        Material copy = Material::create(d, (m ? m.name() : std::string("ghost")) + " (ghost)");
        copies.emplace_back(m, copy);
        return copy;
    };
    root.forEachInTree([&](GameObject& o) {
        for (const auto& c : o.components()) {
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get()))
                r->material = ghostOf(r->material);
            else
                c->setEnabled(false);
        }
    });
}

GameObject* GhostPlayer::vehicle() const {
    // The liveness check comes before any other use of the pointer, since the object may have been
    // destroyed.
    return ghost_ && isAlive(ghost_->id()) && ghost_->activeInHierarchy() ? ghost_ : nullptr;
}

void GhostPlayer::onStart() {
    if (recordKey.empty()) return;
    std::optional<GhostRun> run = GhostFiles::load(recordKey);
    if (!run) return;
    // A ghost faster than the best time kept is the best run itself: the game stopped between
    // writing the two files. Its time, written with it, becomes the best again.
    if (run->timeMs > 0 && BestTimes::beats(recordKey, run->timeMs)) {
        BestTimes::store(recordKey, {run->timeMs, run->vehicle, run->splitsMs});
        log::warn("Best time of " + recordKey +
                  " taken back from its ghost: " + BestTimes::format(run->timeMs));
    }
    // Checked only after the best time is taken back, so a player who hides ghosts still gets it
    // restored.
    if (!ghostShown() || run->samples.empty() || looks.empty()) return;
    // Samples are replayed one per step, so another step length would change the ghost's speed. A
    // step of 0.02 s gives 20 ms.
    const int stepMs = static_cast<int>(std::lround(Time::fixedDeltaTime() * 1000));
    if (run->stepMs != stepMs) {
        log::warn("The ghost of " + recordKey + " was recorded with another physics step (" +
                  std::to_string(run->stepMs) + " ms); it is not shown");
        return;
    }
    // Vehicle 3 takes entry 2; a number outside the list falls back to the first look.
    size_t look = run->vehicle >= 1 && run->vehicle <= static_cast<int>(looks.size())
                      ? static_cast<size_t>(run->vehicle - 1)
                      : 0;
    if (!looks[look]) return;
    // run is moved from here on, so the lines below read run_.
    run_ = std::move(run);
    ghost_ = &instantiate(gameObject().scene(), looks[look], run_->position(0), run_->rotation(0));
    renderers_ = ghost_->getComponentsInChildren<MeshRenderer>(true);
    // Applied at once, so a ghost placed on top of the player is hidden before the first step.
    keepClearOfThePlayer();
}

void GhostPlayer::draw(bool on) {
    if (on == drawn_) return;
    drawn_ = on;
    for (MeshRenderer* r : renderers_) r->setEnabled(on);
}

void GhostPlayer::keepClearOfThePlayer() {
    VehicleSpawner* spawner = VehicleSpawner::instance;
    Transform* player = spawner ? spawner->drivenVehicle() : nullptr;
    if (!player) {
        draw(true);
        return;
    }
    const float d = distance(player->position(), ghost_->transform().position());
    // Two limits prevent flicker: with hideWithin at 4 the ghost goes below 4 m and returns above
    // 5 m; in between it keeps its state.
    if (d < hideWithin) draw(false);
    if (d > hideWithin + 1) draw(true);
}

void GhostPlayer::onFixedUpdate() {
    if (!run_ || !ghost_ || !isAlive(ghost_->id())) return;
    if (!started_) {
        // Read only until the start; once started_ is set, a game over no longer holds the ghost
        // back.
        if (!MConstants::isGameStarted || MConstants::isGameOver) return;
        started_ = true;
    }
    // During step k of the run the vehicle moves to where it is after the step, and so does
    // the ghost: to sample k + 1. After the player's finish it drives on to its own end.
    if (step_ + 1 >= run_->samples.size()) {
        if (ghost_->activeSelf()) ghost_->setActive(false);
        return;
    }
    ++step_;
    ghost_->transform().setPosition(run_->position(step_));
    ghost_->transform().setRotation(run_->rotation(step_));
    keepClearOfThePlayer();
}
