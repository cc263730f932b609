// The reward-points account: reports the points of every won race to the reward service while an
// account is signed in.
#pragma once

#include <cstdint>

class InformationController {
  public:
    /// Reports `point` points for a won race. Signed out, it does nothing: no points are kept on
    /// the device for later.
    static void RewardPoint(int32_t point);
    /// A reward account is signed in (an access token is stored).
    static bool signedIn();
};
