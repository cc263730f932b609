// The ad-mediation service: the one front through which the game asks for interstitials.
//
// The service decides which network shows what; the game only records consent, initialises it,
// asks for interstitials (no completion callback: the caller carries on at once), asks whether
// one is available and hides the banner.
#pragma once

#include <memory>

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

}  // namespace engine::ads
