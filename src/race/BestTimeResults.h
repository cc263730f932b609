// The results screen's times: the run's time against the best, the splits against the best
// run's, and, when a won run beats the best, the new best kept with its ghost. Only a won run
// counts: a finished level, a won lap race.
#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class GhostRecorder;
class SplitTimes;

class BestTimeResults : public engine::Component {
  public:
    /// The best-times key of this run; empty: the run keeps no best time.
    std::string recordKey;
    SplitTimes* splitTimes = nullptr;
    GhostRecorder* recorder = nullptr;

    /// The run's time after a won run ("TIME"), the best to beat after a lost one ("BEST").
    engine::GameObject* timeBlock = nullptr;
    engine::ui::Label* timeCaption = nullptr;
    engine::ui::Label* timeText = nullptr;
    /// Under a won run's time: "NEW BEST!" (with the gain), or the best it did not beat.
    engine::ui::Label* bestText = nullptr;
    /// Shown when the won run has splits: a caption and one row per split.
    engine::GameObject* splitBlock = nullptr;
    struct Row {
        engine::GameObject* row = nullptr;
        engine::ui::Label* name = nullptr;
        engine::ui::Label* time = nullptr;
        engine::ui::Label* difference = nullptr;
    };
    /// With more splits than rows, the last ones are listed (the finish among them).
    std::vector<Row> rows;
    engine::Color newBestColor = engine::Color::hex(0xfcbf49);
    engine::Color bestColor = engine::Color::hex(0xa8b2c1);

    /// True once this run was kept as the new best.
    bool isNewBest() const { return newBest_; }

  protected:
    void onShow() override;

  private:
    void keep(int32_t ms);
    void showSplits();

    bool done_ = false;
    bool newBest_ = false;
};
