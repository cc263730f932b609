/*
 * Builds progress records with fixed values and turns them into save graphs by name, so a sample
 * is the same on every run.
 */
#include "state/tool/save_samples.h"

#include "state/save_file.h"

namespace save_samples {

PlayerDataSerializeable player() {
    PlayerDataSerializeable p;
    p.PlayerGold = 1234;
    p.PlayerCash = 56789;
    p.Rank = 3;
    p.xpoints = 4200;
    // The values of a car follow from i. For i = 2 the row is 2, 2000, 500, 1, 125.0, 1.5, 0.2,
    // 0.5, false, false.
    for (int i = 1; i <= 5; ++i) {
        auto f = static_cast<float>(i);
        p.CarsList.push_back({i, i == 1 ? 0 : i * 1000, 250 * i, i - 1, 100.0f + 12.5f * f,
                              0.75f * f, 0.1f * f, -1.5f + f, i > 2, i == 5});
    }
    p.StarsList = {3, 3, 2, 1, 3, 2, 1, 0, 0, 0, 0, -7};
    p.envioronmentList = {{1, 0, false}, {2, 5000, true}, {3, 12000, true}};
    p.CurrentSelectedVehicle = 2;
    p.CurrentMode = 1;
    p.CurrentEnvironment = 2;
    p.SelectedControl = 1;
    p.isSoundOn = false;
    p.isPromoClicked = true;
    p.currentSelectLevel = 7;
    p.isRateUSDone = true;
    p.isNotFirstTime = true;
    p.LastUnlockedLevel = 8;
    p.BestTime = 123.456f;
    return p;
}

engine::nrbf::Value graph(std::string_view kind, std::string_view library) {
    if (kind == "player") return saveGraph(player(), library);
    if (kind == "fresh") {
        // Our records always hold their lists; a .NET one starts without a star list.
        engine::nrbf::Value root = saveGraph(PlayerDataSerializeable{}, library);
        root.object()->find("StarsList")->value = nullptr;
        return root;
    }
    // An unknown kind gives an empty value and no error, so callers have to test for it.
    return {};
}

}  // namespace save_samples
