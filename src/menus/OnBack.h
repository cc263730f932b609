// The back-key handler of a screen that leaves the game: while it is shown the back key quits.
// In the menu scene it is the "quit?" panel over the main menu.
#pragma once

#include "platform/core/object.h"

class OnBack : public engine::Component {
  public:
    /// Hidden whenever this screen is shown.
    engine::GameObject* back = nullptr;

    /// Shows this screen.
    void AskToQuit();
    /// Quits the application.
    void QuitGame();
    /// Hides this screen again.
    void Stay();

  protected:
    void onShow() override;
    void onUpdate() override;
};
