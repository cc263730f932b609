// The ad-mediation service: the one front through which the game asks for interstitials.
//
// The service decides which network shows what; the game only records consent, initialises it,
// asks for interstitials (no completion callback: the caller carries on at once), asks whether
// one is available and hides the banner.
#pragma once

#include <memory>
#include <optional>

#include "platform/ads/sdk.h"

namespace engine::ads {

class MediationService {
  public:
    virtual ~MediationService() = default;
    virtual void setConsent(bool personalised) = 0;
    virtual void initialize() = 0;
    /// Shows an interstitial when one is ready and adverts are allowed; otherwise nothing.
    virtual void showInterstitial() = 0;
    virtual bool isInterstitialAvailable() const = 0;
    virtual void hideBanner() = 0;

    /// The service's single object; always returns one (a service with no adverts until a real
    /// one is installed).
    static MediationService& get();
    static void install(std::unique_ptr<MediationService> service);
    static void resetForTest();
};

/// A service with no networks: nothing is ever available or shown.
class NoAdsMediation final : public MediationService {
  public:
    void setConsent(bool) override {}
    void initialize() override {}
    void showInterstitial() override {}
    bool isInterstitialAvailable() const override { return false; }
    void hideBanner() override {}
};

/// The mediation service over the house ad network (house_network.h), with one network: it
/// keeps one interstitial loaded from initialize() on, loads the next one when a shown one
/// closes, and after a failed load tries again after the network's retrySeconds. Adverts are
/// allowed once it is initialised; house adverts are never personalised, so consent is only
/// recorded. It shows no banner of its own, so hideBanner has nothing to hide.
class HouseAdMediation final : public MediationService {
  public:
    HouseAdMediation();
    ~HouseAdMediation() override;
    void setConsent(bool personalised) override;
    void initialize() override;
    void showInterstitial() override;
    bool isInterstitialAvailable() const override;
    void hideBanner() override {}

    /// Whether consent was recorded, and its value.
    std::optional<bool> consent() const { return consent_; }
    bool initialized() const { return initialized_; }

  private:
    void loadNext();

    std::optional<bool> consent_;
    bool initialized_ = false;
    std::shared_ptr<InterstitialAd> interstitial_;
    // Handlers and retries hold a weak copy: they do nothing once this service is gone.
    std::shared_ptr<HouseAdMediation*> self_;
};

}  // namespace engine::ads
