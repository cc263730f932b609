// The house network's widgets: the full-screen overlay and the banner strip, their layout, what
// they show and what their buttons do.
#include "platform/ads/house_internal.h"
#include "platform/ads/network_internal.h"
#include "platform/core/app.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"

namespace engine::ads::house {

using detail::formatName;

namespace {

// Shown when the game gave no creatives.
const HouseCreative kPlaceholder{"Advert", "Your advert here", "star", 0xf1faee};
constexpr const char* kPlaceholderBanner = "Advert";

// Without the setting store_page_url no page opens, but the callers still post their events for
// the click.
void openStorePage() {
    if (Settings::has("store_page_url"))
        Application::openURL(Settings::getString("store_page_url"));
}

void bannerClicked() {
    State& s = st();
    if (!s.stripBanner) return;
    // The local copy keeps all three events on the same advert, whatever becomes of stripBanner in
    // the meantime.
    std::shared_ptr<Ad> b = s.stripBanner;
    detail::trace("banner clicked");
    postSimple(b, &Ad::onAdOpening);
    postSimple(b, &Ad::onAdLeavingApplication);
    openStorePage();
    // The page opens outside the game; nothing tells when the player comes back.
    postSimple(b, &Ad::onAdClosed);
}

// Posts only the leaving event. The overlay stays up and its countdown runs on, so following the
// link neither closes the advert nor cuts a reward short.
void learnMoreClicked() {
    State& s = st();
    if (!s.overlay) return;
    detail::trace(std::string(formatName(s.overlay->ad->format())) + " clicked");
    postSimple(s.overlay->ad, &Ad::onAdLeavingApplication);
    openStorePage();
}

// The persistent scene keeps the object across scene loads. The layer is set on each object by
// itself, so new widgets should be made through here or widget().
GameObject& child(GameObject& parent, const std::string& name) {
    GameObject& o = SceneManager::persistentScene().createObject(name, &parent);
    o.setLayer(kAdLayer);
    return o;
}

template <class W>
W& widget(GameObject& parent, const std::string& name, ui::Layout layout) {
    GameObject& o = child(parent, name);
    W& w = o.addComponent<W>();
    w.layout = layout;
    return w;
}

// The strip gets no layout or caption here: both depend on the banner being shown, so
// refreshBanner sets them before it switches the strip on.
void buildBanner(GameObject& root, Ui& ui) {
    using ui::Layout;
    GameObject& strip = child(root, "AdBanner");
    strip.setActive(false);
    auto& button = strip.addComponent<ui::Button>();
    button.color = Color::hex(0x1b263b);
    button.textColor = Color::hex(0xf1faee);
    button.fontSize = 26;
    button.addListener([] { bannerClicked(); });
    auto& badge =
        widget<ui::Label>(strip, "AdBannerBadge", Layout::at({0, 0.5f}, {90, 30}, {50, 0}));
    badge.fontSize = 18;
    badge.color = Color::hex(0xfcbf49);
    badge.align = ui::Align::Left;
    ui.banner = &strip;
    ui.bannerButton = &button;
    ui.bannerBadge = &badge;
}

// Builds the fixed parts once, hidden. fillOverlay sets the texts and the picture for each advert,
// and refreshOverlay sets the countdown and the close button's caption.
void buildOverlay(GameObject& root, Ui& ui) {
    using ui::Layout;
    GameObject& overlay = child(root, "AdOverlay");
    overlay.setActive(false);
    auto& back = overlay.addComponent<ui::Image>();
    back.layout = Layout::fill();
    back.color = Color::hex(0x0d1b2a, 0.97f);
    // The backdrop fills the screen and takes the pointer, so clicks beside the panel do not reach
    // the game's widgets underneath.
    back.blocksInput = true;

    auto& panel = widget<ui::Image>(overlay, "AdPanel", Layout::at({0.5f, 0.5f}, {960, 540}));
    panel.color = Color::hex(0x1b263b);
    panel.cornerRadius = 18;
    panel.blocksInput = true;
    GameObject& p = panel.gameObject();
    auto& picture = widget<ui::Image>(p, "AdPicture", Layout::at({0.5f, 0.3f}, {200, 200}));
    auto& title = widget<ui::Label>(p, "AdTitle", Layout::at({0.5f, 0.6f}, {900, 80}));
    title.fontSize = 56;
    title.bold = true;
    auto& text = widget<ui::Label>(p, "AdText", Layout::at({0.5f, 0.74f}, {900, 50}));
    text.fontSize = 30;
    text.color = Color::hex(0xa8b2c1);
    auto& more = widget<ui::Button>(p, "AdLearnMore", Layout::at({0.5f, 0.9f}, {280, 64}));
    more.caption = "Learn more";
    more.color = Color::hex(0xf77f00);
    more.addListener([] { learnMoreClicked(); });

    auto& badge = widget<ui::Label>(overlay, "AdBadge", Layout::at({0, 0}, {200, 44}, {120, 40}));
    badge.fontSize = 26;
    badge.color = Color::hex(0xfcbf49);
    badge.align = ui::Align::Left;
    // Offsets run from the right edge to a widget's centre: the countdown spans 480 to 160 units
    // from the edge and the close button 150 to 20, which leaves a gap of 10. Widening either one
    // needs a new offset.
    auto& countdown =
        widget<ui::Label>(overlay, "AdCountdown", Layout::at({1, 0}, {320, 44}, {-320, 40}));
    countdown.fontSize = 26;
    countdown.align = ui::Align::Right;
    auto& close = widget<ui::Button>(overlay, "AdClose", Layout::at({1, 0}, {130, 56}, {-85, 40}));
    close.color = Color::hex(0x415a77);
    close.fontSize = 26;
    // The rule is asked again at the click, because the button's interactable flag is only as
    // fresh as the last refreshOverlay.
    close.addListener([] {
        if (overlayClosable()) closeCurrent();
    });

    ui.overlay = &overlay;
    ui.panel = &panel;
    ui.picture = &picture;
    ui.title = &title;
    ui.text = &text;
    ui.badge = &badge;
    ui.countdown = &countdown;
    ui.close = &close;
}

// The counter only grows and the remainder wraps it: with three entries, counts 0, 1, 2, 3 pick
// entries 0, 1, 2, 0. The empty list must be ruled out first, as a remainder by zero is undefined.
// The reference points into the creatives, so use it before they are replaced.
const HouseCreative& nextCreative(State& s) {
    const auto& list = s.creatives.fullScreen;
    if (list.empty()) return kPlaceholder;
    return list[s.nextCreative++ % list.size()];
}

const char* nextBannerText(State& s) {
    const auto& list = s.creatives.banners;
    if (list.empty()) return kPlaceholderBanner;
    return list[s.nextBannerText++ % list.size()].c_str();
}

}  // namespace

void buildWidgets(GameObject& root, Ui& ui) {
    buildBanner(root, ui);
    buildOverlay(root, ui);
}

// Works everything out afresh from the elapsed time, so it may be called as often as needed. It
// does nothing without a current advert or once its widgets are gone.
void refreshOverlay() {
    State& s = st();
    if (!s.overlay) return;
    ui::Label* countdown = s.ui.countdown.get();
    ui::Button* close = s.ui.close.get();
    if (!countdown || !close) return;
    float e = elapsed(*s.overlay);
    if (s.overlay->ad->format() == AdFormat::RewardedVideo) {
        float left = s.config.rewardedSeconds - e;
        // The rewarded flag counts as well as the clock, so an advert that has paid never goes
        // back to "Skip". With 5 seconds configured and 2 elapsed, 3 are left and the button still
        // skips.
        bool done = s.overlay->rewarded || left <= 0;
        countdown->text =
            done ? "Reward earned" : "Reward in " + std::to_string(wholeSeconds(left)) + " s";
        close->caption = done ? "Close" : "Skip";
        close->interactable = true;
    } else {
        float left = s.config.interstitialSeconds - e;
        // The two tests are exact opposites: the text vanishes at the moment the button starts to
        // work. With 3 seconds configured, 1 elapsed leaves "Close in 2", and at 3 the text is
        // empty.
        countdown->text = left > 0 ? "Close in " + std::to_string(wholeSeconds(left)) : "";
        close->caption = "Close";
        close->interactable = left <= 0;
    }
}

// Call it once per showing, as each call uses up a creative. The state's overlay must already be
// this advert, or refreshOverlay returns early and the old countdown stays.
void fillOverlay(const Ad& ad) {
    ensureDriver();
    State& s = st();
    const HouseCreative& c = nextCreative(s);
    Color tint = Color::hex(c.color);
    if (auto* t = s.ui.title.get()) {
        t->text = c.title;
        t->color = tint;
    }
    if (auto* t = s.ui.text.get()) t->text = c.text;
    if (auto* p = s.ui.picture.get()) p->picture = {c.picture, tint};
    if (auto* b = s.ui.badge.get()) {
        std::string kind = ad.format() == AdFormat::RewardedVideo ? "Rewarded ad" : "Ad";
        // The test mark wins over the format, so a rewarded test advert reads "Test ad".
        b->text = ad.isTestAd() ? "Test ad" : kind;
    }
    // Refreshed before the overlay is switched on, so the previous advert's countdown is never
    // seen.
    refreshOverlay();
    if (auto* o = s.ui.overlay.get()) o->setActive(true);
}

void hideOverlayUi() {
    if (auto* o = st().ui.overlay.get()) o->setActive(false);
}

// Brings the one strip in line with the banners' states. The search runs from the back, so the
// latest entry that is both loaded and visible wins: of A, B and C with C hidden, B is shown.
void refreshBanner() {
    State& s = st();
    std::shared_ptr<BannerView> shown;
    for (auto it = s.banners.rbegin(); it != s.banners.rend(); ++it)
        if ((*it)->isLoaded() && (*it)->isVisible()) {
            shown = *it;
            break;
        }
    if (!shown) {
        if (GameObject* strip = s.ui.banner.get()) strip->setActive(false);
        // Forgetting the banner makes its next appearance count as a change, with a new layout and
        // the next caption.
        s.stripBanner.reset();
        return;
    }
    ensureDriver();
    GameObject* strip = s.ui.banner.get();
    ui::Button* button = s.ui.bannerButton.get();
    if (!strip || !button) return;
    // Only a change of banner gets in here. Otherwise each refresh would move on to another
    // caption while the same banner is on screen.
    if (s.stripBanner != shown) {
        s.stripBanner = shown;
        // Density-independent pixels to UI units (720 tall): a phone screen is about 480 dp
        // tall, so 1.5 keeps the banner's share of the screen.
        Vec2 size{shown->size().width * 1.5f, shown->size().height * 1.5f};
        // The offset of half the height puts the strip flush with its edge. A 320 by 50 banner
        // becomes 480 by 75 units, with its centre 37.5 from the top or bottom.
        bool top = shown->position() == AdPosition::Top;
        button->layout =
            ui::Layout::at({0.5f, top ? 0.0f : 1.0f}, size, {0, top ? size.y / 2 : -size.y / 2});
        button->caption = nextBannerText(s);
        if (auto* b = s.ui.bannerBadge.get()) b->text = shown->isTestAd() ? "Test ad" : "Ad";
    }
    strip->setActive(true);
}

}  // namespace engine::ads::house
