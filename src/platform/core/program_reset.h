// One reset for everything a program run keeps process-wide: the shared values the game keeps as
// static members, the `Instance` pointers, the engine's services. Each subsystem registers its
// reset once, at static initialisation, in the .cpp file next to its statics:
//
//   const bool kReset = engine::ProgramReset::add(
//       "MConstants", {ENGINE_INITIAL(MConstants, CurrentLevelNumber),
//                      ENGINE_INITIAL(MConstants, isGameOver)});
//
// ENGINE_INITIAL records the value a static holds at start-up and puts it back on reset. Tests
// start every program run with one call, ProgramReset::all(); a test of the house checks that
// every mutable static a game header declares is covered by a registration.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

/// One value put back on reset, under the name "Class::member".
struct ResetItem {
    std::string name;
    std::function<void()> restore;
};

/// The value `value` holds now (at static initialisation: its start-up value) is the one a reset
/// puts back.
template <class T>
ResetItem initialValue(T& value, std::string name) {
    return {std::move(name), [&value, initial = value] { value = initial; }};
}

/// Resets run stage by stage, in the order of registration within a stage.
enum class ResetStage {
    /// The scenes and their objects go first: their destroy hooks clear Instance pointers and
    /// routes while the rest still stands.
    World,
    /// Engine services: storage, preferences, settings, adverts, input.
    Services,
    /// Plain values of the game and the engine.
    Values,
};

class ProgramReset {
  public:
    /// Registers how `subsystem` puts its process-wide state back: the listed values return to
    /// their start-up values, then `extra` runs (for state that is not a plain value). Returns
    /// true, so that it can initialise a namespace-scope constant.
    static bool add(std::string subsystem, std::vector<ResetItem> values,
                    std::function<void()> extra = {}, ResetStage stage = ResetStage::Values);
    /// Puts the whole program back as it was at start-up.
    static void all();
    /// Names of the values the registered resets cover, "Class::member".
    static std::vector<std::string> covered();
    /// Names of the subsystems registered.
    static std::vector<std::string> subsystems();
};

}  // namespace engine

/// The start-up value of static member `member` of `Class`, for ProgramReset::add.
#define ENGINE_INITIAL(Class, member) ::engine::initialValue(Class::member, #Class "::" #member)
