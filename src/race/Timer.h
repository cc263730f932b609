// The clock of a level run: time driven, time left on timed missions, the time-out, and the
// star grade.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"

class Timer : public engine::Component {
  public:
    static inline Timer* Instance = nullptr;

    engine::ui::Label* timerLabel = nullptr;

    /// Clears isTimeOver and starts the time driven again from 0 (a revive).
    void resetTime();
    /// 1 to 3 stars from the share of the level's limit left over.
    int getStars() const;
    /// Seconds driven in this run.
    float drivenTime() const { return time; }

    /// "{0:00} : {1:00}" of whole minutes and seconds (truncated toward zero).
    static std::string clockText(float seconds);
    /// The grade for a limit and a time driven.
    static int starsFor(float limit, float driven);

  protected:
    void onCreate() override { Instance = this; }
    void onStart() override;
    void onFixedUpdate() override;
    void onDestroy() override;

  private:
    void show();
    float time = 0;
    float tempTime = 0;
};

/// Every program reset puts these back to their start-up values.
inline const bool kTimerReset =
    engine::ProgramReset::add("Timer", {ENGINE_INITIAL(Timer, Instance)});
