#include "state/PlayerDataSerializeable.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace {
/// The float as the double with the same shortest decimal form, so 0.1f prints as 0.1.
double shortest(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::strtod(std::string(buf, end).c_str(), nullptr) : f;
}

template <class T>
T* entry(std::vector<T>& list, int id) {
    if (id < 1 || id > static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(id - 1)];
}
}  // namespace

PlayerCar* PlayerDataSerializeable::car(int id) {
    return entry(CarsList, id);
}
const PlayerCar* PlayerDataSerializeable::car(int id) const {
    return const_cast<PlayerDataSerializeable*>(this)->car(id);
}
PlayerEnvironment* PlayerDataSerializeable::environment(int id) {
    return entry(envioronmentList, id);
}
int32_t PlayerDataSerializeable::starsOf(int level) const {
    if (level < 1 || level > static_cast<int>(StarsList.size())) return 0;
    return StarsList[static_cast<size_t>(level - 1)];
}

std::string toJson(const PlayerDataSerializeable& r) {
    using nlohmann::ordered_json;
    ordered_json cars = ordered_json::array();
    for (const PlayerCar& c : r.CarsList)
        cars.push_back({{"ID", c.ID},
                        {"UnlockPrice", c.UnlockPrice},
                        {"UpgradePrice", c.UpgradePrice},
                        {"UpgradeLevel", c.UpgradeLevel},
                        {"Speed", shortest(c.Speed)},
                        {"Acceleration", shortest(c.Acceleration)},
                        {"Control", shortest(c.Control)},
                        {"N2O", shortest(c.N2O)},
                        {"isLocked", c.isLocked},
                        {"isFullyUpgraded", c.isFullyUpgraded}});
    ordered_json envs = ordered_json::array();
    for (const PlayerEnvironment& e : r.envioronmentList)
        envs.push_back({{"ID", e.ID}, {"UnlockPrice", e.UnlockPrice}, {"isLocked", e.isLocked}});
    ordered_json j = {{"PlayerGold", r.PlayerGold},
                      {"PlayerCash", r.PlayerCash},
                      {"Rank", r.Rank},
                      {"xpoints", r.xpoints},
                      {"CarsList", cars},
                      {"StarsList", r.StarsList},
                      {"envioronmentList", envs},
                      {"CurrentSelectedVehicle", r.CurrentSelectedVehicle},
                      {"CurrentMode", r.CurrentMode},
                      {"CurrentEnvironment", r.CurrentEnvironment},
                      {"SelectedControl", r.SelectedControl},
                      {"isSoundOn", r.isSoundOn},
                      {"isPromoClicked", r.isPromoClicked},
                      {"currentSelectLevel", r.currentSelectLevel},
                      {"isRateUSDone", r.isRateUSDone},
                      {"isNotFirstTime", r.isNotFirstTime},
                      {"LastUnlockedLevel", r.LastUnlockedLevel},
                      {"BestTime", shortest(r.BestTime)}};
    return j.dump();
}
