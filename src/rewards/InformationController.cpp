/*
 * Drives a rewards account screen: button methods fill a UserModel, hand it to
 * RewardService::send, and a later callback writes the answer into the widgets. GetUserInfo is the
 * hub, run at start and again after a successful sign-up, a wallet save or a claim, so the balance
 * shown comes from the service. It blanks the message line first, so a callback that has text to
 * show must set it after that call. The stored token decides what is possible, and selectWithdraw
 * carries the payout kind from the wallet panel to withdrawPoint.
 */
#include "rewards/InformationController.h"

#include <algorithm>

#include "platform/ads/mediation.h"
#include "platform/core/app.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "rewards/RewardService.h"
#include "rewards/RewardToken.h"

namespace {

void interstitial() {
    engine::ads::MediationService::get().showInterstitial();
}

// A widget the scene leaves unassigned is skipped, so callers need no null checks of their own.
void show(engine::GameObject* o, bool on) {
    if (o) o->setActive(on);
}

void switchLabel(engine::ui::Label* l, bool on) {
    if (l) l->setEnabled(on);
}

// Cuts white space at both ends and keeps it inside: for " ab " the first kept index is 1 and the
// last is 2, so two characters are copied. Text that is all blank gives an empty string.
std::string trimmed(const std::string& s) {
    const char* space = " \t\r\n\f\v";
    size_t a = s.find_first_not_of(space);
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(space);
    return s.substr(a, b - a + 1);
}

int32_t localPoint() {
    return engine::Prefs::getInt("localPoint", 0);
}

}  // namespace

std::string InformationController::baseURL() {
    return RewardService::baseURL();
}

// Asks the token store anew on each call. That read can also move an older token out of the
// preferences, so this is more than a plain lookup.
bool InformationController::signedIn() {
    return !RewardToken::read().empty();
}

// Starts in the signed-out view. The two labels are switched on again only by the answer to
// "/userInfo".
void InformationController::onCreate() {
    show(walletBgObj, false);
    show(btnRefresh, false);
    show(btnSave, false);
    switchLabel(currentPoint, false);
    switchLabel(statusText, false);
}

void InformationController::onStart() {
    GetUserInfo();
}

void InformationController::setMessage(const std::string& text) {
    if (textError) textError->text = text;
}

void InformationController::GetUserInfo() {
    setMessage("");
    if (!signedIn()) {
        if (currentPoint) currentPoint->text = "Point: " + std::to_string(localPoint());
        return;
    }
    // The callback may outlive this component, so it holds a Ref and tests the pointer instead of
    // capturing this.
    engine::Ref<InformationController> self(this);
    RewardService::send("/userInfo", UserModel{}, [self](const ServerResponse& answer) {
        engine::log::info(std::to_string(answer.data.score));
        InformationController* c = self.get();
        if (!c) return;
        if (c->currentPoint) c->currentPoint->text = "Point: " + std::to_string(answer.data.score);
        if (c->statusText) c->statusText->text = answer.data.username + "\nYou are already login!";
        switchLabel(c->statusText, true);
        switchLabel(c->currentPoint, true);
        show(c->userNameObj, false);
        show(c->passwordObj, false);
        show(c->btnLogin, false);
        show(c->btnRefresh, true);
    });
}

// One request serves both sign-up and sign-in; the answer's token alone decides whether it
// succeeded.
void InformationController::Signup() {
    interstitial();
    setMessage("");
    UserModel body;
    body.username = usernameText ? trimmed(usernameText->text) : std::string();
    body.password = passwordText ? trimmed(passwordText->text) : std::string();
    // Caps what the device brings in: 750 local points are sent as 500, while 120 stay 120.
    body.initPoint = std::min(localPoint(), kMaxInitPoint);
    engine::Ref<InformationController> self(this);
    RewardService::send("/register", body, [self](const ServerResponse& answer) {
        InformationController* c = self.get();
        if (answer.token.empty()) {
            if (c) c->setMessage(answer.message);
            return;
        }
        // Stored before the check for a vanished screen, so leaving early doesn't lose the
        // sign-in, and before GetUserInfo, which sends its request only when a token exists.
        RewardToken::store(answer.token);
        if (!c) return;
        c->GetUserInfo();
        // Hides the fields at once rather than waiting for the "/userInfo" answer, which may be
        // dropped.
        show(c->userNameObj, false);
        show(c->passwordObj, false);
    });
}

// Both choice buttons disappear while the panel is open, so changing the kind means going through
// CancelWalletClick first.
void InformationController::PaypalClick() {
    show(walletBgObj, true);
    show(walletPaypalObj, true);
    show(btnSave, true);
    show(btnCancel, true);
    show(paypalBtn, false);
    show(binanceBtn, false);
    selectWithdraw = 1;
}

void InformationController::BinanceClick() {
    show(walletBgObj, true);
    show(walletBnbObj, true);
    show(memoObj, true);
    show(btnSave, true);
    show(btnCancel, true);
    show(binanceBtn, false);
    show(paypalBtn, false);
    selectWithdraw = 2;
}

// Hides the parts of both kinds without asking which was open. As selectWithdraw is untouched,
// withdrawPoint still claims the last kind chosen after the panel closes.
void InformationController::CancelWalletClick() {
    show(btnSave, false);
    show(btnCancel, false);
    show(walletBgObj, false);
    show(walletBnbObj, false);
    show(walletPaypalObj, false);
    show(memoObj, false);
    show(paypalBtn, true);
    show(binanceBtn, true);
}

void InformationController::UpdateWallet() {
    interstitial();
    if (!signedIn()) return;
    UserModel body;
    body.wallet = walletText ? walletText->text : std::string();
    body.memo = memoText ? memoText->text : std::string();
    engine::Ref<InformationController> self(this);
    RewardService::send("/updateWallet", body, [self](const ServerResponse& answer) {
        engine::log::info(answer.message);
        InformationController* c = self.get();
        if (!c) return;
        c->GetUserInfo();
        // Has to follow GetUserInfo, which clears the line before its own request goes out.
        c->setMessage(answer.message);
    });
}

// The kind starts at 2, so a claim made before any panel was opened goes to the coin path.
void InformationController::withdrawPoint() {
    if (selectWithdraw == 2)
        ClaimCoin();
    else if (selectWithdraw == 1)
        ClaimPaypal();
}

void InformationController::ClaimCoin() {
    Claim("/claimCoin");
}

void InformationController::ClaimPaypal() {
    Claim("/claimPaypal");
}

// Shared by both payout kinds, which differ only in the path. The amount isn't sent: the body
// holds nothing but defaults.
void InformationController::Claim(const char* path) {
    interstitial();
    if (!signedIn()) return;
    engine::Ref<InformationController> self(this);
    RewardService::send(path, UserModel{}, [self](const ServerResponse& answer) {
        InformationController* c = self.get();
        if (c) {
            c->setMessage(answer.message);
            if (c->textError)
                c->textError->color = answer.status == "success" ? kGrantedColor : kRefusedColor;
            c->GetUserInfo();
            // Written a second time because GetUserInfo has just blanked the text; the colour set
            // above survives that.
            c->setMessage(answer.message);
        }
        engine::log::info(answer.message);
    });
}

// Works on the device alone: the service is not told, and dropping the token is what makes
// signedIn false.
void InformationController::Logout() {
    RewardToken::clear();
    if (currentPoint) currentPoint->text = "Point: ";
    if (usernameText) usernameText->text = "Username: ";
}

void InformationController::OpenIntro() {
    engine::Application::openURL(engine::Settings::getString("reward_intro_url"));
}

void InformationController::JoinCommunity() {
    engine::Application::openURL(engine::Settings::getString("reward_community_url"));
}

void InformationController::CreateBinance() {
    engine::Application::openURL(engine::Settings::getString("coin_exchange_signup_url"));
}

void InformationController::OpenHome() {
    engine::SceneManager::loadScene("UIScene");
}

// Static and without a Ref, so a race can report points when no such screen exists; the answer is
// only logged.
void InformationController::RewardPoint(int32_t point) {
    if (!signedIn()) return;
    UserModel body;
    body.point = point;
    // Computed from the same value as body.point, so the two must change together.
    body.sepo = RewardService::sepo(point);
    body.seti = RewardService::seti(RewardService::nowSeconds());
    RewardService::send("/rewardPoint", body, [](const ServerResponse& answer) {
        engine::log::info("Point Server: " + std::to_string(answer.data.score));
    });
}
