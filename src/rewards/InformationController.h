// The reward-points account screen ("Information") and the points report of a won race.
//
// On the screen the player signs up or signs in with a name and a password, sees the account's
// balance, saves a payout address (a PayPal account, or a coin wallet with a memo), claims a
// payout of either kind, signs out and opens the programme's web pages. Every exchange follows
// RewardService; answers come back in a later frame and are handled one at a time. An answer
// that arrives after the screen has gone touches no widget (a sign-up's token is still stored).
// Exchanges that fail, or come back with an HTTP status of 400 or above, change nothing on
// screen, and the player may press again.
//
// The widgets are the scene's; the layout decides where they sit and what shows at first:
// the sign-in fields and btnLogin shown, the wallet panel's parts hidden.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class InformationController : public engine::Component {
  public:
    /// "Point: " and the balance.
    engine::ui::Label* currentPoint = nullptr;
    /// The account name, a line break and "You are already login!".
    engine::ui::Label* statusText = nullptr;
    engine::ui::TextField* usernameText = nullptr;
    engine::ui::TextField* passwordText = nullptr;
    engine::ui::TextField* walletText = nullptr;
    engine::ui::TextField* memoText = nullptr;
    /// The message line: the service's answers.
    engine::ui::Label* textError = nullptr;
    engine::GameObject* userNameObj = nullptr;
    engine::GameObject* passwordObj = nullptr;
    engine::GameObject* btnLogin = nullptr;
    engine::GameObject* btnRefresh = nullptr;
    engine::GameObject* btnSave = nullptr;
    engine::GameObject* btnCancel = nullptr;
    engine::GameObject* walletBnbObj = nullptr;
    engine::GameObject* walletPaypalObj = nullptr;
    engine::GameObject* walletBgObj = nullptr;
    engine::GameObject* paypalBtn = nullptr;
    engine::GameObject* binanceBtn = nullptr;
    engine::GameObject* memoObj = nullptr;

    /// The colours of the message line after a claim's answer: granted, refused (8-bit RGBA
    /// 54, 177, 53 and 255, 71, 71).
    static constexpr engine::Color kGrantedColor{54 / 255.0f, 177 / 255.0f, 53 / 255.0f, 1};
    static constexpr engine::Color kRefusedColor{1, 71 / 255.0f, 71 / 255.0f, 1};
    /// Points a sign-up brings in from "localPoint" at most.
    static constexpr int32_t kMaxInitPoint = 500;

    /// The service's address (the setting "baseURL").
    static std::string baseURL();
    /// A reward account is signed in: a token is stored.
    static bool signedIn();

    /// Sign-up or sign-in with the typed name and password.
    void Signup();
    /// Refresh: the balance and the signed-in view from "/userInfo"; signed out, the points
    /// the device holds.
    void GetUserInfo();
    /// Opens the wallet panel for a PayPal account, or for a coin wallet with its memo.
    void PaypalClick();
    void BinanceClick();
    /// Closes the wallet panel; the payout kind stays.
    void CancelWalletClick();
    /// Saves the typed payout address and memo with the service.
    void UpdateWallet();
    /// Claims a payout of the kind last chosen: a coin payout unless PayPal was opened last.
    void withdrawPoint();
    void ClaimCoin();
    void ClaimPaypal();
    /// Signs out: no token is kept.
    void Logout();
    /// The programme's introduction page, its public chat, the coin exchange's sign-up page.
    void OpenIntro();
    void JoinCommunity();
    void CreateBinance();
    /// Back to the menus.
    void OpenHome();

    /// Reports `point` points of a won race. Signed out it does nothing: no points are kept on
    /// the device for later.
    static void RewardPoint(int32_t point);

    /// The payout kind: 1 PayPal, 2 coin.
    int32_t payoutKind() const { return selectWithdraw; }

  protected:
    void onCreate() override;
    void onStart() override;

  private:
    void Claim(const char* path);
    void setMessage(const std::string& text);

    int32_t selectWithdraw = 2;
};
