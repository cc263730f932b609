/*
 * Counts physics steps while the run is on and converts the count to milliseconds, so the times do
 * not depend on the frame rate. The best run is taken at the first counted step. Checkpoints and
 * laps both go through add, which stores the split, fills the popup with the difference at the
 * same index and restarts the hiding delay.
 */
#include "race/SplitTimes.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/time.h"
#include "state/MConstants.h"

namespace {
int32_t stepMs() {
    // Rounding to whole milliseconds keeps the total in integers: a step of 0.02 s is 20, and 500
    // steps are 10000.
    return static_cast<int32_t>(std::lround(engine::Time::fixedDeltaTime() * 1000));
}
}  // namespace

SplitTimes::SplitTimes() {
    defineOperation("HideSplit", [this] { HideSplit(); });
}

void SplitTimes::onDestroy() {
    if (instance == this) instance = nullptr;
}

void SplitTimes::onFixedUpdate() {
    if (!MConstants::isGameStarted || MConstants::isGameOver) return;
    if (!started_) {
        // The best to beat is the one there was when the run started.
        started_ = true;
        // Held as a copy, so a record stored later cannot change what this run is compared with.
        if (const BestRun* b = recordKey.empty() ? nullptr : BestTimes::find(recordKey)) best_ = *b;
    }
    ++steps_;
}

int32_t SplitTimes::runTimeMs() const {
    return static_cast<int32_t>(steps_ * stepMs());
}

void SplitTimes::checkpointPassed(bool finish) {
    add(finish ? "FINISH" : "CP " + std::to_string(splits_.size() + 1));
}

void SplitTimes::lapCompleted(int lap) {
    add("LAP " + std::to_string(lap));
}

std::optional<int32_t> SplitTimes::difference(size_t i) const {
    if (!best_ || i >= splits_.size() || i >= best_->splitsMs.size()) return std::nullopt;
    // 61200 against a best of 61500 gives -300, which is ahead.
    return splits_[i].ms - best_->splitsMs[i];
}

engine::Color SplitTimes::colourOf(int32_t differenceMs) const {
    // Shown in hundredths: what rounds to zero is level.
    if (std::abs(differenceMs) < 5) return levelColor;
    return differenceMs < 0 ? aheadColor : behindColor;
}

void SplitTimes::add(std::string name) {
    splits_.push_back({std::move(name), runTimeMs()});
    const Split& s = splits_.back();
    if (nameText) nameText->text = s.name;
    if (timeText) timeText->text = BestTimes::format(s.ms);
    if (differenceText) {
        std::optional<int32_t> d = difference(splits_.size() - 1);
        differenceText->gameObject().setActive(d.has_value());
        if (d) {
            differenceText->text = BestTimes::formatDifference(*d);
            differenceText->color = colourOf(*d);
        }
    }
    if (popup) popup->setActive(true);
    // Drops the hide still pending from the previous split, which would otherwise close this popup
    // early.
    cancelInvoke("HideSplit");
    invoke("HideSplit", showSeconds);
}

void SplitTimes::HideSplit() {
    if (popup) popup->setActive(false);
}
