// Records the ghost of the run: the pose of the player's vehicle when the run starts and after
// every physics step until it is over, on the same clock as the splits (SplitTimes), so that
// sample i is where the vehicle was i steps into the run.
#pragma once

#include "platform/core/object.h"
#include "state/GhostRun.h"

class GhostRecorder : public engine::Component {
  public:
    /// The run recorded so far; its vehicle is the one spawned. Time and splits are left to
    /// the results, which know whether the run counts.
    const GhostRun& run() const { return run_; }
    /// False once the run outgrew a ghost file (half an hour): such a run keeps no ghost.
    bool fits() const { return fits_; }

  protected:
    void onFixedUpdate() override;

  private:
    void sample();

    GhostRun run_;
    bool recording_ = false;
    bool ended_ = false;
    bool fits_ = true;
};
