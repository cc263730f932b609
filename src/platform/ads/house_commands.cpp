// The "ads" script command: scripts set how the house network's loads and rewarded videos end,
// and print its state.
#include <ostream>

#include "platform/ads/house_network.h"

namespace engine::ads {

std::optional<std::string> HouseAdNetwork::runCommand(const std::vector<std::string>& args,
                                                      std::ostream& out) {
    const std::string usage =
        "\"ads\" takes one of: ready, none, fail, normal, watch, close, state";
    if (args.size() != 1) return usage;
    const std::string& w = args[0];
    if (w == "ready")
        setLoadMode(LoadMode::Fill);
    else if (w == "none")
        setLoadMode(LoadMode::NoFill);
    else if (w == "fail")
        setLoadMode(LoadMode::Fail);
    else if (w == "normal")
        setLoadMode(LoadMode::Normal);
    else if (w == "watch")
        setRewardedMode(RewardedMode::Watch);
    else if (w == "close")
        setRewardedMode(RewardedMode::Close);
    else if (w == "state")
        out << "ads: " << describe() << "\n";
    else
        return usage;
    return std::nullopt;
}

}  // namespace engine::ads
