/*
 * Fills in the times on the results screen when it is shown, and stores the run when it beats the
 * best. onShow takes a copy of the old best, lets keep() write the ghost and the new time, then
 * sets the labels from the copy, so a gain is measured against the former best. showSplits comes
 * last and fills the rows of a won, timed run.
 */
#include "race/BestTimeResults.h"

#include <optional>

#include "platform/core/log.h"
#include "race/GhostRecorder.h"
#include "race/SplitTimes.h"
#include "race/VehicleSpawner.h"
#include "state/BestTimes.h"
#include "state/GhostFiles.h"
#include "state/MConstants.h"

namespace {
void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void BestTimeResults::onShow() {
    const bool won = MConstants::isPlayerWin;
    const int32_t ms = splitTimes ? splitTimes->runTimeMs() : 0;
    const bool timed = won && ms > 0;
    // The best this run is measured against: the one kept before it.
    std::optional<BestRun> before;
    // Copied, not pointed to: keep() stores under the same key, and the labels below still need
    // the old time.
    if (const BestRun* b = recordKey.empty() ? nullptr : BestTimes::find(recordKey)) before = *b;
    // done_ limits storing to the first showing; showing the screen again only refreshes the
    // labels.
    if (timed && !done_ && !recordKey.empty() && BestTimes::beats(recordKey, ms)) keep(ms);
    done_ = true;

    // A won run shows its time over the best; a lost one only the best there is to beat.
    show(timeBlock, timed || before.has_value());
    if (timeCaption) timeCaption->text = timed ? "TIME" : "BEST";
    // With neither a timed win nor a best this formats 0, but timeBlock is hidden then.
    if (timeText) timeText->text = BestTimes::format(timed ? ms : before ? before->timeMs : 0);
    if (bestText) {
        if (newBest_) {
            // A gain is negative: 61500 ms against an old 63000 ms gives -1500.
            bestText->text = before
                                 ? "NEW BEST! " + BestTimes::formatDifference(ms - before->timeMs)
                                 : "NEW BEST!";
            bestText->color = newBestColor;
        } else if (before) {
            bestText->text = "BEST " + BestTimes::format(before->timeMs);
            bestText->color = bestColor;
        }
        // Hidden after a lost run, where the time block already shows the best.
        show(&bestText->gameObject(), timed && (newBest_ || before.has_value()));
    }
    show(splitBlock, timed && splitTimes && !splitTimes->splits().empty());
    if (timed) showSplits();
}

void BestTimeResults::keep(int32_t ms) {
    // splitTimes is set here: onShow calls this only with ms above 0, and without splitTimes ms is
    // 0.
    const auto& splits = splitTimes->splits();
    BestRun best{ms, 1, {}};
    for (const SplitTimes::Split& s : splits) best.splitsMs.push_back(s.ms);
    // Vehicles are stored counting from 1, so index 2 becomes 3; without a spawner the 1 set above
    // stays.
    if (VehicleSpawner::instance) best.vehicle = VehicleSpawner::instance->selectedCarIndex + 1;
    // The ghost first: should the game stop between the two writes, the ghost on its own
    // still proves the new best, and the next run takes it back from there.
    if (recorder && recorder->fits() && !recorder->run().samples.empty()) {
        GhostRun ghost = recorder->run();
        ghost.key = recordKey;
        ghost.vehicle = best.vehicle;
        ghost.timeMs = ms;
        ghost.splitsMs = best.splitsMs;
        // A failed save is only logged; the time is still stored below.
        if (engine::Status s = GhostFiles::save(ghost); !s)
            engine::log::error("Could not save the ghost of " + recordKey + ": " + s.error());
    }
    // best is moved away here, so the ghost has to take its splits and vehicle before this.
    BestTimes::store(recordKey, std::move(best));
    newBest_ = true;
    engine::log::info("New best time on " + recordKey + ": " + BestTimes::format(ms));
}

void BestTimeResults::showSplits() {
    if (!splitTimes) return;
    const auto& splits = splitTimes->splits();
    // Seven splits in five rows start at split 2 and list 2 to 6; three splits start at 0 and
    // leave the last two rows hidden.
    const size_t first = splits.size() > rows.size() ? splits.size() - rows.size() : 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const size_t i = first + r;
        const Row& row = rows[r];
        show(row.row, i < splits.size());
        if (i >= splits.size()) continue;
        if (row.name) row.name->text = splits[i].name;
        if (row.time) row.time->text = BestTimes::format(splits[i].ms);
        if (row.difference) {
            std::optional<int32_t> d = splitTimes->difference(i);
            show(&row.difference->gameObject(), d.has_value());
            if (d) {
                row.difference->text = BestTimes::formatDifference(*d);
                row.difference->color = splitTimes->colourOf(*d);
            }
        }
    }
}
