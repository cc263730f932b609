// The in-race HUD and the one place where a run ends: health and its bar, and every end-of-run
// event turned into a completed run, a revive offer, or the results screen.
#pragma once

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"

class HudMenuManager : public engine::Component {
  public:
    static inline HudMenuManager* instance = nullptr;
    /// Health lost per hit; process-wide.
    static inline float Damage = 20;
    static constexpr float MAX_HEALTH = 100;

    HudMenuManager();

    engine::GameObject* gameOverMenu = nullptr;
    engine::GameObject* loading = nullptr;
    engine::GameObject* BlackCurtain = nullptr;
    engine::GameObject* reviveMenu = nullptr;
    float currentHealth = MAX_HEALTH;
    engine::ui::Image* PlayerHealth = nullptr;

    void AddHealth(float health);
    void doDamage();
    void GameOver();
    void GameOverByNoRevive();
    void GameComplete();
    /// Continues a lost run: full health, a fresh clock, time running again.
    void Revive();

    void updatePos(int) {}
    void WrongWay() {}
    void RightWay() {}
    void LapComplete() {}
    void LapCompleteRemove() {}

  protected:
    void onCreate() override;
    void onDestroy() override;

  private:
    void refreshBar();
    void FreezVehicle();
    /// Shows the results screen, once per run: it pays the rewards and saves.
    void openResults();

    bool resultsOpened = false;
    /// An end of the run came while an accepted revive's video played; it is taken up again
    /// when the video gives its result.
    bool endWaitsForVideo = false;
};

/// Every program reset puts these back to their start-up values.
inline const bool kHudMenuManagerReset = engine::ProgramReset::add(
    "HudMenuManager",
    {ENGINE_INITIAL(HudMenuManager, instance), ENGINE_INITIAL(HudMenuManager, Damage)});
