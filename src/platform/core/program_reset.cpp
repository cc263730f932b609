/*
 * Gathers reset entries from many subsystems in one process-wide list and replays them on demand.
 * Registration only appends; all() then walks the list, and the two name queries report what it
 * holds.
 */
#include "platform/core/program_reset.h"

#include <algorithm>

namespace engine {
namespace {

struct Registration {
    std::string subsystem;
    std::vector<ResetItem> values;
    std::function<void()> extra;
    ResetStage stage;
};

/// Built on first use: registrations run during static initialisation, in any order of files.
std::vector<Registration>& registry() {
    static std::vector<Registration> r;
    return r;
}

}  // namespace

bool ProgramReset::add(std::string subsystem, std::vector<ResetItem> values,
                       std::function<void()> extra, ResetStage stage) {
    registry().push_back({std::move(subsystem), std::move(values), std::move(extra), stage});
    return true;
}

void ProgramReset::all() {
    // The whole list is scanned once per stage, so the stage outranks registration order: a World
    // entry registered last still runs before a Services entry registered first.
    for (ResetStage stage : {ResetStage::World, ResetStage::Services, ResetStage::Values})
        for (const Registration& r : registry()) {
            if (r.stage != stage) continue;
            for (const ResetItem& item : r.values) item.restore();
            if (r.extra) r.extra();
        }
}

std::vector<std::string> ProgramReset::covered() {
    std::vector<std::string> names;
    for (const Registration& r : registry())
        for (const ResetItem& item : r.values) names.push_back(item.name);
    // Sorted, so the result does not depend on the order in which static initialisers ran;
    // subsystems() keeps registration order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ProgramReset::subsystems() {
    std::vector<std::string> names;
    for (const Registration& r : registry()) names.push_back(r.subsystem);
    return names;
}

}  // namespace engine
