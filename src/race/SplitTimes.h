// The run's clock for its records, and its splits: the time at every checkpoint of a level and
// at the end of every lap of a circuit, each shown on the HUD for a moment with the difference
// to the best run's split at the same place (green ahead, red behind).
//
// The clock counts the physics steps while the run is on (started, not over), from the start
// to the finish. Unlike the HUD's clock it goes on through a revive, which starts the HUD's clock
// again: a best time is the whole run, the time its ghost takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"
#include "state/BestTimes.h"

class SplitTimes : public engine::Component {
  public:
    static inline SplitTimes* instance = nullptr;

    SplitTimes();

    /// The best-times key of this run ("level_03", "Race_Track_01"); empty: there is no best to
    /// compare with.
    std::string recordKey;
    /// Shown for `showSeconds` after each split; holds the labels below.
    engine::GameObject* popup = nullptr;
    engine::ui::Label* nameText = nullptr;
    engine::ui::Label* timeText = nullptr;
    engine::ui::Label* differenceText = nullptr;
    /// Seconds of game time a split stays on the HUD.
    float showSeconds = 2;
    engine::Color aheadColor = engine::Color::hex(0x43d17a);
    engine::Color behindColor = engine::Color::hex(0xff5a4e);
    engine::Color levelColor = engine::Color::white();

    struct Split {
        std::string name;  ///< "CP 2", "FINISH", "LAP 1"
        int32_t ms = 0;    ///< from the start
    };

    /// A checkpoint of the level was passed; `finish` for the last one.
    void checkpointPassed(bool finish);
    /// Lap `lap` (from 1) of a lap race is complete.
    void lapCompleted(int lap);

    /// Milliseconds on the run's clock.
    int32_t runTimeMs() const;
    const std::vector<Split>& splits() const { return splits_; }
    /// The best run as it stood when this run started; nullptr if there was none.
    const BestRun* best() const { return best_ ? &*best_ : nullptr; }
    /// Split `i` against the best run's split `i`, milliseconds: negative ahead, positive
    /// behind; nothing when the best run has no such split.
    std::optional<int32_t> difference(size_t i) const;
    /// The colour of a difference: ahead, behind or level.
    engine::Color colourOf(int32_t differenceMs) const;

  protected:
    void onCreate() override { instance = this; }
    void onDestroy() override;
    void onFixedUpdate() override;

  private:
    void add(std::string name);
    void HideSplit();

    int64_t steps_ = 0;
    bool started_ = false;
    std::optional<BestRun> best_;
    std::vector<Split> splits_;
};

/// Every program reset puts these back to their start-up values.
inline const bool kSplitTimesReset =
    engine::ProgramReset::add("SplitTimes", {ENGINE_INITIAL(SplitTimes, instance)});
