#include "platform/nrbf/tool/samples.h"

namespace engine::nrbf::samples {

namespace {

struct Car {
    int32_t ID, UnlockPrice, UpgradePrice, UpgradeLevel;
    float Speed, Acceleration, Control, N2O;
    bool isLocked, isFullyUpgraded;
};

Value carObject(const Car& c, const std::string& lib) {
    ClassRef car = makeObject("PlayerCar", lib);
    car->add("ID", c.ID)
        .add("UnlockPrice", c.UnlockPrice)
        .add("UpgradePrice", c.UpgradePrice)
        .add("UpgradeLevel", c.UpgradeLevel)
        .add("Speed", c.Speed)
        .add("Acceleration", c.Acceleration)
        .add("Control", c.Control)
        .add("N2O", c.N2O)
        .add("isLocked", c.isLocked)
        .add("isFullyUpgraded", c.isFullyUpgraded);
    return car;
}

Value environmentObject(int32_t id, int32_t price, bool locked, const std::string& lib) {
    ClassRef env = makeObject("PlayerEnvironment", lib);
    env->add("ID", id).add("UnlockPrice", price).add("isLocked", locked);
    return env;
}

// A list filled by one addition per item, as the C# samples build theirs.
Value grownList(const TypeInfo& element, std::vector<Value> items) {
    size_t n = items.size();
    return makeList(element, std::move(items), grownCapacity(n), static_cast<int32_t>(n));
}

struct Root {
    int32_t PlayerGold = 10000, PlayerCash = 100000, Rank = 1, xpoints = 0;
    Value CarsList, StarsList, envioronmentList;
    int32_t CurrentSelectedVehicle = 1, CurrentMode = 1, CurrentEnvironment = 1,
            SelectedControl = 0;
    bool isSoundOn = true, isPromoClicked = false;
    int32_t currentSelectLevel = 1;
    bool isRateUSDone = false, isNotFirstTime = false;
    int32_t LastUnlockedLevel = 1;
    float BestTime = 500000;
};

Value rootObject(const Root& r, const std::string& lib) {
    // Declared explicitly: the fresh record's StarsList is null.
    TypeInfo cars = listTypeOf(TypeInfo::ofClass("PlayerCar", lib));
    TypeInfo stars = listTypeOf(TypeInfo::of(PrimitiveType::Int32));
    TypeInfo envs = listTypeOf(TypeInfo::ofClass("PlayerEnvironment", lib));
    ClassRef root = makeObject("PlayerDataSerializeable", lib);
    root->add("PlayerGold", r.PlayerGold)
        .add("PlayerCash", r.PlayerCash)
        .add("Rank", r.Rank)
        .add("xpoints", r.xpoints)
        .add("CarsList", cars, r.CarsList)
        .add("StarsList", stars, r.StarsList)
        .add("envioronmentList", envs, r.envioronmentList)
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
    return root;
}

}  // namespace

size_t grownCapacity(size_t count) {
    if (count == 0) return 0;
    size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return capacity;
}

Value player(std::string_view library) {
    std::string lib(library);
    Root r;
    r.PlayerGold = 1234;
    r.PlayerCash = 56789;
    r.Rank = 3;
    r.xpoints = 4200;
    std::vector<Value> cars;
    for (int i = 1; i <= 5; ++i) {
        auto f = static_cast<float>(i);
        cars.push_back(carObject({i, i == 1 ? 0 : i * 1000, 250 * i, i - 1, 100.0f + 12.5f * f,
                                  0.75f * f, 0.1f * f, -1.5f + f, i > 2, i == 5},
                                 lib));
    }
    r.CarsList = grownList(TypeInfo::ofClass("PlayerCar", lib), std::move(cars));
    std::vector<Value> stars;
    for (int32_t s : {3, 3, 2, 1, 3, 2, 1, 0, 0, 0, 0, -7}) stars.push_back(s);
    r.StarsList = grownList(TypeInfo::of(PrimitiveType::Int32), std::move(stars));
    const int32_t prices[] = {0, 5000, 12000};
    std::vector<Value> envs;
    for (int i = 1; i <= 3; ++i) envs.push_back(environmentObject(i, prices[i - 1], i > 1, lib));
    r.envioronmentList = grownList(TypeInfo::ofClass("PlayerEnvironment", lib), std::move(envs));
    r.CurrentSelectedVehicle = 2;
    r.CurrentMode = 1;
    r.CurrentEnvironment = 2;
    r.SelectedControl = 1;
    r.isSoundOn = false;
    r.isPromoClicked = true;
    r.currentSelectLevel = 7;
    r.isRateUSDone = true;
    r.isNotFirstTime = true;
    r.LastUnlockedLevel = 8;
    r.BestTime = 123.456f;
    return rootObject(r, lib);
}

Value fresh(std::string_view library) {
    std::string lib(library);
    Root r;
    r.CarsList = makeList(TypeInfo::ofClass("PlayerCar", lib), {});
    r.envioronmentList = makeList(TypeInfo::ofClass("PlayerEnvironment", lib), {});
    return rootObject(r, lib);
}

Value promo(std::string_view library) {
    std::string lib(library);
    const char* links[] = {"https://example.com/games/sky-rally",
                           "https://example.com/games/cliff-bikes",
                           "https://example.com/games/sky-rally", nullptr,
                           "https://example.com/games/\u00fcber-\u00dftunt-\u8dd1"};
    TypeInfo element = TypeInfo::ofClass("PromoDataSerializeableScript", lib);
    std::vector<Value> items;
    for (int i = 0; i < 5; ++i) {
        ClassRef s = makeObject("PromoDataSerializeableScript", lib);
        s->add("Id", i + 1)
            .add("gameLink", TypeInfo::string(), links[i] ? Value(links[i]) : Value())
            .add("isPromoClicked", i % 2 == 1);
        items.push_back(s);
    }
    Value list = grownList(element, std::move(items));
    ClassRef root = makeObject("PromoDataSrialized", lib);
    root->add("PromoListList", typeOf(list), list);
    return root;
}

Value byName(std::string_view kind, std::string_view library) {
    if (kind == "player") return player(library);
    if (kind == "promo") return promo(library);
    if (kind == "fresh") return fresh(library);
    return {};
}

}  // namespace engine::nrbf::samples
