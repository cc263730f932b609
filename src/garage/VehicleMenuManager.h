// The garage: the vehicles of the progress record one at a time in the showroom, browsed with
// previous and next; the vehicle on display is bought for gold or upgraded for cash, and its
// four stats are drawn as bars (the current value and the value one more upgrade gives).
//
// Browsing selects the vehicle at once (CurrentSelectedVehicle, which the race spawns) while the
// one on display drives out toward `target`; once it is there it is parked at the rest position
// and the incoming one appears, its animation component switched on.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "platform/ui/widgets.h"

class MainMenuManager;
struct PlayerCar;
struct PlayerDataSerializeable;

class VehicleMenuManager : public engine::Component {
  public:
    /// Not read by the garage.
    engine::GameObject* back = nullptr;
    /// The showroom object of vehicle k is element k - 1; each carries a ShowroomDriveIn.
    std::vector<engine::GameObject*> GarageCars;
    MainMenuManager* menuManger = nullptr;
    /// Shown over a locked vehicle.
    engine::GameObject* carLock = nullptr;
    /// The exit point the outgoing vehicle drives to.
    engine::Transform* target = nullptr;
    /// Drive speed of the outgoing vehicle, metres per second.
    float speed = 10;
    engine::GameObject* BuyButton = nullptr;
    engine::GameObject* UpgradeButton = nullptr;
    /// Shown instead of the upgrade control once the vehicle is fully upgraded.
    engine::GameObject* FullyUpgradedButton = nullptr;
    engine::ui::Label* BuyPrice = nullptr;
    engine::ui::Label* UpgradePrice = nullptr;
    /// Element 1 shows the current value; every other element (element 0) the value after one
    /// more upgrade.
    std::vector<engine::ui::Image*> SpeedBars;
    std::vector<engine::ui::Image*> AccBars;
    std::vector<engine::ui::Image*> CtrlBars;
    std::vector<engine::ui::Image*> N2oBars;
    /// The name of the vehicle on display (entry k - 1 of `carNames`) and "k / count".
    engine::ui::Label* carTitle = nullptr;
    engine::ui::Label* carCounter = nullptr;
    std::vector<std::string> carNames;

    static constexpr int maxCars = 5;
    static constexpr int minCars = 1;
    /// Bar scales: a stat of this value fills its bar.
    static inline float MAX_SPEED = 220;
    static inline float MAX_ACC = 50;
    static inline float MAX_CTRL = 100;
    static inline float MAX_N2O = 100;
    /// Where an outgoing vehicle is put back once it has reached `target`, world metres.
    static constexpr engine::Vec3 kRestPosition{-24.36f, 1.51f, 13.45f};
    /// Seconds after an accepted browse before the next one is accepted.
    static constexpr float kBrowseLockSeconds = 1.5f;
    /// The outgoing vehicle counts as arrived this close to `target`, metres.
    static constexpr float kArrivedDistance = 2.0f;

    VehicleMenuManager();

    void loadPreviousCar();
    void loadNextCar();
    /// Pays the selected vehicle's unlock price in gold and unlocks it (the unlock pop-up's
    /// confirmation; the balance was checked before the pop-up opened).
    void Unlock();
    /// Asks for a rewarded advert that pays free gold.
    void ShowRewardedAdd();
    /// Sets the controls, the price labels and the stat bars for the selected vehicle.
    void refreshContent();
    /// Pays the upgrade price in cash and raises the four stats by 10 per cent (the upgrade
    /// pop-up's confirmation; the balance was checked before the pop-up opened).
    void upgrade();

    /// Read-only views for tests and the other garage components.
    int displayedCar() const { return currentCar; }
    int outgoingCar() const { return previousCar; }
    bool isSwitching() const { return move; }
    bool acceptsBrowsing() const { return isMoveAble; }

  protected:
    void onShow() override;
    void onHide() override;
    void onUpdate() override;

  private:
    void makeMoveAble();
    /// Starts a switch to vehicle `n`.
    void browseTo(int n);
    engine::GameObject* showroomCar(int number) const;
    /// The record's selected vehicle, or nullptr without a record or with a selection it lacks.
    PlayerCar* selected();
    static void switchOnAnimation(engine::GameObject* car);

    bool move = false;
    int currentCar = 1;
    int previousCar = 1;
    PlayerDataSerializeable* playerData = nullptr;
    bool isMoveAble = true;
    bool isReset = false;
};

/// Every program reset puts these back to their start-up values.
inline const bool kVehicleMenuManagerReset = engine::ProgramReset::add(
    "VehicleMenuManager",
    {ENGINE_INITIAL(VehicleMenuManager, MAX_SPEED), ENGINE_INITIAL(VehicleMenuManager, MAX_ACC),
     ENGINE_INITIAL(VehicleMenuManager, MAX_CTRL), ENGINE_INITIAL(VehicleMenuManager, MAX_N2O)});
