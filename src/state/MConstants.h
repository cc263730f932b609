// The shared run state: values that carry the player's choices from the menus into a level and
// the outcome of the run between the parts of the level scene. Process-wide, never saved.
#pragma once

#include <cstdint>
#include <string>
#include "platform/core/program_reset.h"

class MConstants {
  public:
    enum class GAME_MODES : int32_t { FREE = 0, LEVEL = 1 };

    /// Level to play, counted from 1. Starts at 3: a free drive straight from the mode menu
    /// plays with level number 3.
    static inline int32_t CurrentLevelNumber = 3;
    static inline bool isPlayerWin = false;
    static inline std::string Env_1 = "Varnok_Levels";
    static inline std::string Env_2 = "Varnok_Levels";
    static inline std::string Env_3 = "Varnok_Levels";
    /// The game's store page, opened by every rate-us action (a setting of the build).
    static inline std::string RATE_US;
    static inline bool isTimeOver = false;
    static inline bool isGameOver = false;
    static inline bool isGameStarted = false;
    static inline GAME_MODES CurrentGameMode = GAME_MODES::LEVEL;
    /// Open the garage when the menu scene next shows: the results and pause screens set it
    /// before they load "UIScene". The navigator knows it as MainMenuManager::isGoToGrage.
    static inline bool isGoToGrage = false;

    /// Takes the values that come from the build's settings. Called once at start-up.
    static void loadSettings();
    /// The scene of environment 1, 2 or 3; nullptr for any other number.
    static const std::string* environmentScene(int environment);
};

/// How the motorbike controller reads the rider's input.
enum class ControlMode : int32_t { simple = 1, touch = 2 };

/// Every program reset puts these back to their start-up values.
inline const bool kMConstantsReset = engine::ProgramReset::add(
    "MConstants",
    {ENGINE_INITIAL(MConstants, CurrentLevelNumber), ENGINE_INITIAL(MConstants, isPlayerWin),
     ENGINE_INITIAL(MConstants, Env_1), ENGINE_INITIAL(MConstants, Env_2),
     ENGINE_INITIAL(MConstants, Env_3), ENGINE_INITIAL(MConstants, RATE_US),
     ENGINE_INITIAL(MConstants, isTimeOver), ENGINE_INITIAL(MConstants, isGameOver),
     ENGINE_INITIAL(MConstants, isGameStarted), ENGINE_INITIAL(MConstants, CurrentGameMode),
     ENGINE_INITIAL(MConstants, isGoToGrage)});
