// The player's progress record: everything kept between runs of the program.
//
// Each record lists its members once, in save-file order, in a static `members(self, visit)`
// that calls `visit("Name", self.Name)` for every member. The save file's encoder and decoder,
// the JSON dump and the copy from default data all walk these tables, so a member is written,
// read, printed and copied as soon as its table names it; the check under each struct stops
// the build when a member is missing from its table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// Helpers over the member tables of the records.
namespace memberwise {

namespace detail {
/// Converts to any type; only ever asked whether it would, never called.
struct AnyField {
    template <class T>
    operator T() const;
};
struct IgnoreMember {
    template <class M>
    constexpr void operator()(std::string_view, M&) const {}
};
// AnyField converts to every member's type as a whole, so no brace elision can spread one
// member over several initialisers: the count stops exactly at the last field.
template <class T, class... Fields>
constexpr size_t countFields() {
    if constexpr (requires { T{Fields{}..., AnyField{}}; })
        return countFields<T, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}
}  // namespace detail

/// A struct with a member table.
template <class T>
concept Record = requires(T& t) {
    T::members(t, detail::IgnoreMember{});
};

/// Fields of the aggregate T: the most initialisers that `T{...}` accepts.
template <class T>
constexpr size_t fieldCount() {
    return detail::countFields<T>();
}

/// Entries in T's member table.
template <Record T>
constexpr size_t tableSize() {
    T t{};
    size_t n = 0;
    T::members(t, [&n](std::string_view, auto&) { ++n; });
    return n;
}

/// True when T's table names every field of T.
template <Record T>
constexpr bool listsEveryField() {
    return fieldCount<T>() == tableSize<T>();
}

/// Calls `visit(name, member)` for the entry at `index` of the table of `self` only.
template <class Self, class Visit>
constexpr void visitAt(Self& self, size_t index, Visit&& visit) {
    size_t i = 0;
    std::remove_const_t<Self>::members(self, [&](std::string_view name, auto& member) {
        if (i++ == index) visit(name, member);
    });
}

/// True when the tables of A and B list the same names with the same types in the same order.
template <Record A, Record B>
constexpr bool sameTable() {
    if (tableSize<A>() != tableSize<B>()) return false;
    A a{};
    B b{};
    bool same = true;
    size_t i = 0;
    A::members(a, [&](std::string_view name, auto& x) {
        visitAt(b, i++, [&](std::string_view otherName, auto& y) {
            same = same && name == otherName && std::is_same_v<decltype(x), decltype(y)>;
        });
    });
    return same;
}

/// A To with every member copied from `from`, a record with the same table (DataContainerCar
/// into PlayerCar...).
template <Record To, Record From>
To copy(const From& from) {
    static_assert(sameTable<From, To>(), "copy needs records with the same members");
    To to{};
    size_t i = 0;
    From::members(from, [&](std::string_view, const auto& source) {
        visitAt(to, i++, [&](std::string_view, auto& target) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(source)>,
                                         std::remove_cvref_t<decltype(target)>>)
                target = source;
        });
    });
    return to;
}

}  // namespace memberwise

/// One vehicle of the player's garage.
struct PlayerCar {
    int32_t ID = 0;
    int32_t UnlockPrice = 0;   ///< gold
    int32_t UpgradePrice = 0;  ///< cash, per upgrade
    int32_t UpgradeLevel = 0;
    float Speed = 0;
    float Acceleration = 0;
    float Control = 0;
    float N2O = 0;
    bool isLocked = false;
    bool isFullyUpgraded = false;
    bool operator==(const PlayerCar&) const = default;

    /// The member table. Also serves DataContainerCar, which carries the same fields.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("ID", self.ID);
        visit("UnlockPrice", self.UnlockPrice);
        visit("UpgradePrice", self.UpgradePrice);
        visit("UpgradeLevel", self.UpgradeLevel);
        visit("Speed", self.Speed);
        visit("Acceleration", self.Acceleration);
        visit("Control", self.Control);
        visit("N2O", self.N2O);
        visit("isLocked", self.isLocked);
        visit("isFullyUpgraded", self.isFullyUpgraded);
    }
};
static_assert(memberwise::listsEveryField<PlayerCar>(), "a PlayerCar member is not in its table");

/// One environment (track set) and its lock state.
struct PlayerEnvironment {
    int32_t ID = 0;
    int32_t UnlockPrice = 0;  ///< gold
    bool isLocked = false;
    bool operator==(const PlayerEnvironment&) const = default;

    /// The member table. Also serves PlayerEnvironmentDefaultData, which carries the same fields.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("ID", self.ID);
        visit("UnlockPrice", self.UnlockPrice);
        visit("isLocked", self.isLocked);
    }
};
static_assert(memberwise::listsEveryField<PlayerEnvironment>(),
              "a PlayerEnvironment member is not in its table");

/// The save file's root object. Members in file order; the initial values are the record's own,
/// before seeding replaces the balances.
struct PlayerDataSerializeable {
    int32_t PlayerGold = 10000;
    int32_t PlayerCash = 100000;
    int32_t Rank = 1;
    int32_t xpoints = 0;
    std::vector<PlayerCar> CarsList;
    std::vector<int32_t> StarsList;  ///< best stars (0 to 3) per level
    std::vector<PlayerEnvironment> envioronmentList;
    int32_t CurrentSelectedVehicle = 1;
    int32_t CurrentMode = 1;
    int32_t CurrentEnvironment = 1;
    int32_t SelectedControl = 0;
    bool isSoundOn = true;
    bool isPromoClicked = false;
    int32_t currentSelectLevel = 1;
    bool isRateUSDone = false;
    bool isNotFirstTime = false;
    int32_t LastUnlockedLevel = 1;
    float BestTime = 500000;

    bool operator==(const PlayerDataSerializeable&) const = default;

    /// Entry n - 1 of a list belongs to number n; these return nullptr for numbers outside it.
    PlayerCar* car(int id);
    const PlayerCar* car(int id) const;
    PlayerCar* selectedCar() { return car(CurrentSelectedVehicle); }
    PlayerEnvironment* environment(int id);
    /// Stars of level `level` (from 1); 0 outside the list.
    int32_t starsOf(int level) const;

    /// The member table, in file order.
    template <class Self, class Visit>
    static constexpr void members(Self& self, Visit&& visit) {
        visit("PlayerGold", self.PlayerGold);
        visit("PlayerCash", self.PlayerCash);
        visit("Rank", self.Rank);
        visit("xpoints", self.xpoints);
        visit("CarsList", self.CarsList);
        visit("StarsList", self.StarsList);
        visit("envioronmentList", self.envioronmentList);
        visit("CurrentSelectedVehicle", self.CurrentSelectedVehicle);
        visit("CurrentMode", self.CurrentMode);
        visit("CurrentEnvironment", self.CurrentEnvironment);
        visit("SelectedControl", self.SelectedControl);
        visit("isSoundOn", self.isSoundOn);
        visit("isPromoClicked", self.isPromoClicked);
        visit("currentSelectLevel", self.currentSelectLevel);
        visit("isRateUSDone", self.isRateUSDone);
        visit("isNotFirstTime", self.isNotFirstTime);
        visit("LastUnlockedLevel", self.LastUnlockedLevel);
        visit("BestTime", self.BestTime);
    }
};
static_assert(memberwise::listsEveryField<PlayerDataSerializeable>(),
              "a PlayerDataSerializeable member is not in its table");

/// The record as one line of JSON: members under their field names, lists as arrays of numbers
/// or of objects with their own field names.
std::string toJson(const PlayerDataSerializeable& record);
