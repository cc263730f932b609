/*
 * Keeps a process-wide table with one slot per kind of advert result, each holding a callback and
 * the id of the screen that registered it. Screens fill slots through add and empty them through
 * remove, which also lowers the matching AdsManager flag. A result goes through run, which asks
 * owner whether the slot is usable before calling it. Liveness is checked at that moment, so a
 * screen that vanished without cleaning up is treated as absent.
 */
#include "ads/RewardRoutes.h"

#include <array>

#include "ads/AdsManager.h"
#include "platform/core/log.h"
#include "platform/core/program_reset.h"

namespace {

struct Entry {
    engine::ObjectId owner = 0;
    std::function<void()> fn;
};

// Indexed by the enumerator's value, so the size must cover every RewardRoute; a sixth enumerator
// needs a sixth slot.
std::array<Entry, 5>& entries() {
    static std::array<Entry, 5> e;
    return e;
}

Entry& entry(RewardRoute route) {
    return entries()[static_cast<size_t>(route)];
}

// The latest registration wins: a second screen offering the same route replaces the first. An
// empty function leaves the slot, and whoever holds it, alone.
void set(RewardRoute route, engine::ObjectId owner, std::function<void()> fn) {
    if (fn) entry(route) = {owner, std::move(fn)};
}

const char* absentLine(RewardRoute route) {
    switch (route) {
        case RewardRoute::UnlockLevel:
            return "Rewarded advert: no level list is open to unlock the level";
        case RewardRoute::Revive:
            return "Rewarded advert: no HUD is open to revive the run";
        case RewardRoute::ReviveFailed:
            return "Rewarded advert: no HUD is open to end the run";
        case RewardRoute::FreeGold:
            return "Rewarded advert: no menu is open to show CONGRATS_POPUP";
        case RewardRoute::NoVideo:
            return "Rewarded advert: no menu is open to show NO_VIDEO_POPUP";
    }
    return "Rewarded advert: no screen for the result";
}

}  // namespace

void RewardRoutes::add(const engine::Component& screen, RewardRoutes routes) {
    engine::ObjectId id = screen.objectId();
    set(RewardRoute::UnlockLevel, id, std::move(routes.unlockLevel));
    set(RewardRoute::Revive, id, std::move(routes.revive));
    set(RewardRoute::ReviveFailed, id, std::move(routes.reviveFailed));
    set(RewardRoute::FreeGold, id, std::move(routes.freeGold));
    set(RewardRoute::NoVideo, id, std::move(routes.noVideo));
}

void RewardRoutes::remove(const engine::Component& screen) {
    engine::ObjectId id = screen.objectId();
    for (size_t i = 0; i < entries().size(); ++i) {
        Entry& e = entries()[i];
        // Slots since taken over by another screen are skipped along with their flags. If a new
        // HUD registers Revive before the old one is removed, the old one's removal leaves
        // isRevive as it is.
        if (e.owner != id) continue;
        e = {};
        switch (static_cast<RewardRoute>(i)) {
            case RewardRoute::UnlockLevel:
                AdsManager::isUnLockLevel = false;
                break;
            // Either slot is enough to clear the flag, since success and failure belong to the
            // same revive flow.
            case RewardRoute::Revive:
            case RewardRoute::ReviveFailed:
                AdsManager::isRevive = false;
                break;
            case RewardRoute::FreeGold:
            case RewardRoute::NoVideo:
                break;  // an unflagged flow: no flag to clear
        }
    }
}

engine::ObjectId RewardRoutes::owner(RewardRoute route) {
    const Entry& e = entry(route);
    // Both conditions matter: a cleared slot has no function, while a slot whose screen died still
    // has one that may refer to the dead object.
    return e.fn && engine::isAlive(e.owner) ? e.owner : 0;
}

bool RewardRoutes::run(RewardRoute route) {
    if (!owner(route)) {
        engine::log::info(absentLine(route));
        return false;
    }
    // Calling the stored function directly would destroy it in mid-call if it led to remove.
    auto fn = entry(route).fn;  // a copy: the route may remove itself
    fn();
    return true;
}

namespace {
const bool kReset = engine::ProgramReset::add("RewardRoutes", {}, [] { entries() = {}; });
}  // namespace
