// "Information": the reward-points account screen. Two cards under the title: the account
// (the sign-in form, or the balance and the signed-in line in the same place) and the payout
// (the two wallet buttons, or the wallet panel in their place, and the claim button). The
// message line runs under both; the menu button and the programme's pages sit at the bottom.
// The top middle stays free for the advert banner.
#include "menus/BackController.h"
#include "platform/core/scene.h"
#include "rewards/InformationController.h"
#include "scenes/scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using kit::Layout;
namespace theme = kit::theme;

// With centres 300 either side of the middle, cards 560 wide leave 40 between them. They reach
// from 180 down to 570, and the message line is placed from the same constants, so it follows a
// change of size.
constexpr Vec2 kCard{560, 390};
constexpr float kCardTop = 180;
// Leaves 40 on each side of a card. Pairs of 230 wide buttons centred 125 either side of the
// middle fill the same width, with 20 between them.
constexpr float kFieldWidth = 480;

engine::ui::TextField& field(GameObject& parent, const std::string& name, Layout layout,
                             const std::string& placeholder, int limit) {
    // The text field is a component on an object of its own, so a caller can still adjust `layout`
    // through the returned reference, as fieldRow and the memo field do.
    GameObject& o = parent.scene().createObject(name, &parent);
    auto& f = o.addComponent<engine::ui::TextField>();
    f.layout = layout;
    f.placeholder = placeholder;
    f.characterLimit = limit;
    return f;
}

/// A caption above an entry field, both under one object (the row that is shown and hidden).
GameObject& fieldRow(GameObject& parent, const std::string& rowName, float y,
                     const std::string& caption, const std::string& fieldName,
                     const std::string& placeholder, int limit, engine::ui::TextField** fieldOut) {
    // y is the centre of the 84 high row. The caption takes the top 24 and the field starts at 28,
    // which leaves it 56. Rows at 110 and 200 therefore end at 152 and start at 158. fieldOut is
    // written without a check and must not be null.
    GameObject& row = kit::group(parent, rowName, Layout::at({0.5f, 0}, {kFieldWidth, 84}, {0, y}));
    kit::label(row, "Caption", Layout::span({0, 0}, {1, 0}), caption, 20, theme::muted,
               engine::ui::Align::Left)
        .layout.offsetMax = {0, 24};
    engine::ui::TextField& f =
        field(row, fieldName, Layout::span({0, 0}, {1, 1}), placeholder, limit);
    f.layout.offsetMin = {0, 28};
    *fieldOut = &f;
    return row;
}

// The layout offset is the card's centre, hence half the height added to kCardTop. Children
// anchored to the card then count from its own edges.
GameObject& card(GameObject& parent, const std::string& name, float centreX,
                 const std::string& heading) {
    GameObject& c =
        kit::image(parent, name, Layout::at({0.5f, 0}, kCard, {centreX, kCardTop + kCard.y / 2}),
                   theme::panel, 18)
            .gameObject();
    kit::label(c, "Heading", Layout::at({0.5f, 0}, {kCard.x - 40, 40}, {0, 34}), heading, 30,
               theme::gold)
        .bold = true;
    return c;
}

}  // namespace

void buildInformationScene(engine::Scene& scene) {
    engine::GameObject& root = scene.createObject("Information");
    root.addComponent<BackController>();
    // The controller's hooks run once its widgets below have been wired.
    auto& info = root.addComponent<InformationController>();
    // The button callbacks copy this pointer. Widgets are stored in the controller's fields, and
    // the controller shows, hides and reads them from there.
    InformationController* c = &info;

    GameObject& canvas =
        kit::image(root, "Background", Layout::fill(), theme::backdrop).gameObject();
    kit::label(canvas, "Title", Layout::at({0.5f, 0}, {900, 70}, {0, 125}), "Reward points", 52,
               theme::primary)
        .bold = true;

    // ---- the account ----
    GameObject& account = card(canvas, "AccountCard", -300, "Your account");
    // Balance and status line cover 75 to 230, the same area as the name and password rows below,
    // so the controller must show one group or the other.
    info.currentPoint =
        &kit::label(account, "currentPoint", Layout::at({0.5f, 0}, {kFieldWidth, 70}, {0, 110}),
                    "Point: 0", 48, theme::gold, engine::ui::Align::Left);
    info.currentPoint->bold = true;
    info.statusText =
        &kit::label(account, "statusText", Layout::at({0.5f, 0}, {kFieldWidth, 80}, {0, 190}), "",
                    26, theme::text, engine::ui::Align::Left);
    info.userNameObj = &fieldRow(account, "userNameObj", 110, "Name", "usernameText",
                                 "Your player name", 32, &info.usernameText);
    info.passwordObj = &fieldRow(account, "passwordObj", 200, "Password", "passwordText",
                                 "At least 6 characters", 64, &info.passwordText);
    info.passwordText->password = true;
    info.btnLogin = &kit::button(
                         account, "btnLogin", Layout::at({0.5f, 0}, {kFieldWidth, 64}, {0, 290}),
                         "Sign up / Sign in", [c] { c->Signup(); }, theme::primary)
                         .gameObject();
    // The hint goes with the button it explains.
    kit::label(*info.btnLogin, "LoginHint", Layout::at({0.5f, 1}, {kFieldWidth, 30}, {0, 28}),
               "A new name opens an account; a known one signs in.", 20, theme::muted);
    // Signed in: refresh, and sign-out beside it, both shown once the account has answered.
    info.btnRefresh = &kit::button(
                           account, "btnRefresh", Layout::at({0.5f, 0}, {230, 64}, {-125, 290}),
                           "Refresh", [c] { c->GetUserInfo(); }, theme::secondary)
                           .gameObject();
    // A child of the refresh button, so the two appear and vanish together. Anchored to that
    // button's right edge, its centre lands at -10 + 135 = 125 from the card's middle, the mirror
    // image of the refresh button at -125.
    kit::button(
        *info.btnRefresh, "Logout", Layout::at({1, 0.5f}, {230, 64}, {135, 0}), "Sign out",
        [c] { c->Logout(); }, theme::quiet);

    // ---- the payout ----
    GameObject& payout = card(canvas, "PayoutCard", 300, "Payout");
    kit::label(payout, "PayoutHint", Layout::at({0.5f, 0}, {kFieldWidth, 30}, {0, 72}),
               "Save where your points go, then claim them.", 20, theme::muted);
    // These two buttons span 128 to 192 down the card and the wallet panel 95 to 299, so the open
    // panel covers them entirely and stops 15 short of the claim button.
    info.paypalBtn = &kit::button(
                          payout, "paypalBtn", Layout::at({0.5f, 0}, {230, 64}, {-125, 160}),
                          "PayPal", [c] { c->PaypalClick(); }, theme::secondary)
                          .gameObject();
    info.binanceBtn = &kit::button(
                           payout, "binanceBtn", Layout::at({0.5f, 0}, {230, 64}, {125, 160}),
                           "Coin wallet", [c] { c->BinanceClick(); }, theme::secondary)
                           .gameObject();
    // The wallet panel, in the place of the two buttons and above the claim button.
    GameObject& panel =
        kit::image(payout, "walletBgObj", Layout::at({0.5f, 0}, {kCard.x - 40, 204}, {0, 197}),
                   Color::hex(0x24324a), 12)
            .gameObject();
    info.walletBgObj = &panel;
    // This caption and the next occupy the same rectangle above the shared address field, so they
    // must not be shown together.
    info.walletPaypalObj =
        &kit::label(panel, "walletPaypalObj", Layout::at({0.5f, 0}, {kFieldWidth, 24}, {0, 18}),
                    "Your PayPal account (e-mail)", 20, theme::muted, engine::ui::Align::Left)
             .gameObject();
    info.walletBnbObj =
        &kit::label(panel, "walletBnbObj", Layout::at({0.5f, 0}, {kFieldWidth, 24}, {0, 18}),
                    "Your coin wallet address", 20, theme::muted, engine::ui::Align::Left)
             .gameObject();
    info.walletText = &field(panel, "walletText", Layout::at({0.5f, 0}, {kFieldWidth, 48}, {0, 58}),
                             "Address", 128);
    // The memo row is a group so that caption and field can be hidden as one. The caption has the
    // left 80 and the field the remaining 400.
    info.memoObj =
        &kit::group(panel, "memoObj", Layout::at({0.5f, 0}, {kFieldWidth, 48}, {0, 114}));
    kit::label(*info.memoObj, "Caption", Layout::span({0, 0}, {0, 1}), "Memo", 20, theme::muted,
               engine::ui::Align::Left)
        .layout.offsetMax = {80, 0};
    info.memoText = &field(*info.memoObj, "memoText", Layout::span({0, 0}, {1, 1}),
                           "Tag, if the wallet needs one", 64);
    info.memoText->layout.offsetMin = {80, 0};
    info.btnSave = &kit::button(
                        panel, "btnSave", Layout::at({0.5f, 1}, {230, 48}, {-125, -34}),
                        "Save wallet", [c] { c->UpdateWallet(); }, theme::primary, 24)
                        .gameObject();
    info.btnCancel = &kit::button(
                          panel, "btnCancel", Layout::at({0.5f, 1}, {230, 48}, {125, -34}),
                          "Cancel", [c] { c->CancelWalletClick(); }, theme::quiet, 24)
                          .gameObject();
    // Starting state until the controller decides otherwise: neither caption, no memo row and no
    // cancel button.
    for (GameObject* closed :
         {info.walletPaypalObj, info.walletBnbObj, info.memoObj, info.btnCancel})
        closed->setActive(false);
    kit::button(
        payout, "withdrawPoint", Layout::at({0.5f, 1}, {kFieldWidth, 60}, {0, -46}), "Claim payout",
        [c] { c->withdrawPoint(); }, theme::primary);

    // ---- the message line, the way back and the programme's pages ----
    info.textError = &kit::label(canvas, "textError",
                                 Layout::at({0.5f, 0}, {1160, 40}, {0, kCardTop + kCard.y + 26}),
                                 "", 26, theme::text);
    kit::button(
        canvas, "OpenHome", Layout::at({0, 1}, {200, 64}, {140, -60}), "Menu",
        [c] { c->OpenHome(); }, theme::quiet);
    // Three buttons 230 wide at steps of 245 leave gaps of 15. They are anchored to the right edge
    // and the menu button to the left, so a wider screen moves the two groups apart.
    kit::button(
        canvas, "OpenIntro", Layout::at({1, 1}, {230, 64}, {-640, -60}), "How it works",
        [c] { c->OpenIntro(); }, theme::quiet, 24);
    kit::button(
        canvas, "JoinCommunity", Layout::at({1, 1}, {230, 64}, {-395, -60}), "Community chat",
        [c] { c->JoinCommunity(); }, theme::quiet, 24);
    kit::button(
        canvas, "CreateBinance", Layout::at({1, 1}, {230, 64}, {-150, -60}), "Get a coin wallet",
        [c] { c->CreateBinance(); }, theme::quiet, 24);
}

}  // namespace scenes
