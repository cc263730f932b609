// The off-road showroom: the vehicles stand still on the ground and an orbit camera under the
// player's hand looks at them. Browsing switches the vehicle at once (the incoming one set down
// from a little above), selects it for the race, and buys a locked one for gold; no upgrades,
// no bars. It browses as many vehicles as the scene gives it showroom objects.
#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class MainMenuManager;
struct PlayerCar;
struct PlayerDataSerializeable;

namespace engine {
class OrbitCamera;
}

class VehicleMenuManagerOffRoad : public engine::Component {
  public:
    MainMenuManager* menuManger = nullptr;
    engine::GameObject* carLock = nullptr;
    engine::ui::Label* BuyPrice = nullptr;
    /// The showroom object of vehicle k is element k - 1; as many vehicles as elements.
    std::vector<engine::GameObject*> GarageCars;
    engine::GameObject* BuyButton = nullptr;
    /// Switched on while the screen is shown; may be absent.
    engine::OrbitCamera* garageOrbitCamera = nullptr;
    /// The name of the vehicle on display (entry k - 1 of `carNames`) and "k / count".
    engine::ui::Label* carTitle = nullptr;
    engine::ui::Label* carCounter = nullptr;
    std::vector<std::string> carNames;

    static constexpr int minCars = 1;
    /// Seconds a browse locks the next one out.
    static constexpr float kPreviousLockSeconds = 0.2f;
    static constexpr float kNextLockSeconds = 0.25f;
    /// Metres the incoming vehicle is lifted, to be set down on its wheels.
    static constexpr float kLift = 0.2f;

    VehicleMenuManagerOffRoad();

    void refreshContent();
    void loadPreviousCar();
    void loadNextCar();
    /// Pays the selected vehicle's unlock price in gold and unlocks it.
    void Unlock();
    /// Asks for a rewarded advert that pays free gold.
    void ShowRewardedAdd();

    /// Read-only views for tests.
    int displayedCar() const { return currentCar; }
    int vehicleCount() const { return maxCars; }
    bool acceptsBrowsing() const { return isMoveAble; }

  protected:
    void onShow() override;
    void onHide() override;

  private:
    void makeMoveAble();
    engine::GameObject* showroomCar(int number) const;
    PlayerCar* selected();
    /// Hides the vehicle shown before and shows the new one, lifted.
    void switchCars();

    PlayerDataSerializeable* playerData = nullptr;
    bool isMoveAble = true;
    int currentCar = 1;
    int previousCar = 1;
    int maxCars = 5;
};
