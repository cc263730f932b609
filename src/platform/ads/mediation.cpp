/*
 * Keeps the process's one mediation service in a slot that is filled on first use and refilled by
 * each install or reset, so a reference from get() lasts only until the next of these.
 */
#include "platform/ads/mediation.h"
#include "platform/core/program_reset.h"

namespace engine::ads {
namespace {
std::unique_ptr<MediationService>& slot() {
    static std::unique_ptr<MediationService> s = std::make_unique<NoAdsMediation>();
    return s;
}
}  // namespace

MediationService& MediationService::get() {
    return *slot();
}

void MediationService::install(std::unique_ptr<MediationService> service) {
    // A null service brings back the one without adverts.
    slot() = service ? std::move(service) : std::make_unique<NoAdsMediation>();
}

void MediationService::resetForTest() {
    slot() = std::make_unique<NoAdsMediation>();
}

namespace {
const bool kReset = ProgramReset::add("MediationService", {}, &MediationService::resetForTest,
                                      ResetStage::Services);
}  // namespace

}  // namespace engine::ads
