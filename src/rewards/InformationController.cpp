#include "rewards/InformationController.h"

#include "platform/core/prefs.h"

bool InformationController::signedIn() {
    return !engine::Prefs::getString("myToken").empty();
}

void InformationController::RewardPoint(int32_t /*point*/) {
    // This build has no account screen to sign in with, so there is never an account to report
    // to; the exchange with the reward service joins with that screen.
    if (!signedIn()) return;
}
