#include "state/save_file.h"

#include "platform/nrbf/member_reader.h"
#include "platform/nrbf/nrbf.h"

namespace nrbf = engine::nrbf;

namespace {

/// The game's code module, as the save file names it.
constexpr const char* kLibrary = "Varnok, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

/// What a .NET List<T> filled by n Add calls holds: capacity 4, then doubling; one change each.
nrbf::ClassRef list(const nrbf::TypeInfo& element, std::vector<nrbf::Value> items) {
    size_t n = items.size();
    size_t capacity = n == 0 ? 0 : 4;
    while (capacity < n) capacity *= 2;
    return nrbf::makeList(element, std::move(items), capacity, static_cast<int32_t>(n));
}

nrbf::ClassRef carObject(const PlayerCar& c) {
    auto o = nrbf::makeObject("PlayerCar", kLibrary);
    o->add("ID", c.ID)
        .add("UnlockPrice", c.UnlockPrice)
        .add("UpgradePrice", c.UpgradePrice)
        .add("UpgradeLevel", c.UpgradeLevel)
        .add("Speed", c.Speed)
        .add("Acceleration", c.Acceleration)
        .add("Control", c.Control)
        .add("N2O", c.N2O)
        .add("isLocked", c.isLocked)
        .add("isFullyUpgraded", c.isFullyUpgraded);
    return o;
}

nrbf::ClassRef environmentObject(const PlayerEnvironment& e) {
    auto o = nrbf::makeObject("PlayerEnvironment", kLibrary);
    o->add("ID", e.ID).add("UnlockPrice", e.UnlockPrice).add("isLocked", e.isLocked);
    return o;
}

}  // namespace

std::vector<uint8_t> encodeSave(const PlayerDataSerializeable& r) {
    std::vector<nrbf::Value> cars, stars, envs;
    for (const PlayerCar& c : r.CarsList) cars.emplace_back(carObject(c));
    for (int32_t s : r.StarsList) stars.emplace_back(s);
    for (const PlayerEnvironment& e : r.envioronmentList) envs.emplace_back(environmentObject(e));

    auto root = nrbf::makeObject("PlayerDataSerializeable", kLibrary);
    root->add("PlayerGold", r.PlayerGold)
        .add("PlayerCash", r.PlayerCash)
        .add("Rank", r.Rank)
        .add("xpoints", r.xpoints)
        .add("CarsList", list(nrbf::TypeInfo::ofClass("PlayerCar", kLibrary), std::move(cars)))
        .add("StarsList", list(nrbf::TypeInfo::of(nrbf::PrimitiveType::Int32), std::move(stars)))
        .add("envioronmentList",
             list(nrbf::TypeInfo::ofClass("PlayerEnvironment", kLibrary), std::move(envs)))
        .add("CurrentSelectedVehicle", r.CurrentSelectedVehicle)
        .add("CurrentMode", r.CurrentMode)
        .add("CurrentEnvironment", r.CurrentEnvironment)
        .add("SelectedControl", r.SelectedControl)
        .add("isSoundOn", r.isSoundOn)
        .add("isPromoClicked", r.isPromoClicked)
        .add("currentSelectLevel", r.currentSelectLevel)
        .add("isRateUSDone", r.isRateUSDone)
        .add("isNotFirstTime", r.isNotFirstTime)
        .add("LastUnlockedLevel", r.LastUnlockedLevel)
        .add("BestTime", r.BestTime);
    auto bytes = nrbf::write(nrbf::Value(root));
    // Every member is built from its own C++ type above, so the writer cannot refuse it.
    return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

engine::Result<PlayerDataSerializeable> decodeSave(std::span<const uint8_t> bytes) {
    auto root = nrbf::read(bytes);
    if (!root) return engine::Error{root.error()};
    nrbf::MemberReader m(*root, "PlayerDataSerializeable");
    PlayerDataSerializeable r;
    r.PlayerGold = m.int32("PlayerGold");
    r.PlayerCash = m.int32("PlayerCash");
    r.Rank = m.int32("Rank");
    r.xpoints = m.int32("xpoints");
    for (nrbf::MemberReader c : m.objectList("CarsList", "PlayerCar"))
        r.CarsList.push_back({c.int32("ID"), c.int32("UnlockPrice"), c.int32("UpgradePrice"),
                              c.int32("UpgradeLevel"), c.single("Speed"), c.single("Acceleration"),
                              c.single("Control"), c.single("N2O"), c.boolean("isLocked"),
                              c.boolean("isFullyUpgraded")});
    r.StarsList = m.int32List("StarsList");
    for (nrbf::MemberReader e : m.objectList("envioronmentList", "PlayerEnvironment"))
        r.envioronmentList.push_back(
            {e.int32("ID"), e.int32("UnlockPrice"), e.boolean("isLocked")});
    r.CurrentSelectedVehicle = m.int32("CurrentSelectedVehicle");
    r.CurrentMode = m.int32("CurrentMode");
    r.CurrentEnvironment = m.int32("CurrentEnvironment");
    r.SelectedControl = m.int32("SelectedControl");
    r.isSoundOn = m.boolean("isSoundOn");
    r.isPromoClicked = m.boolean("isPromoClicked");
    r.currentSelectLevel = m.int32("currentSelectLevel");
    r.isRateUSDone = m.boolean("isRateUSDone");
    r.isNotFirstTime = m.boolean("isNotFirstTime");
    r.LastUnlockedLevel = m.int32("LastUnlockedLevel");
    r.BestTime = m.single("BestTime");
    if (!m.ok()) return engine::Error{m.error()};
    return r;
}
