/*
 * Looks up cars, environments and star counts by numbers that start at 1, and renders the whole
 * record as JSON text. Lookups go by list position, not by an entry's own ID field.
 */
#include "state/PlayerDataSerializeable.h"

#include "state/record_json.h"

namespace {

template <class T>
T* entry(std::vector<T>& list, int id) {
    if (id < 1 || id > static_cast<int>(list.size())) return nullptr;
    // Points into the vector's own storage, so later growth of the list can invalidate it.
    return &list[static_cast<size_t>(id - 1)];
}
}  // namespace

PlayerCar* PlayerDataSerializeable::car(int id) {
    return entry(CarsList, id);
}
const PlayerCar* PlayerDataSerializeable::car(int id) const {
    return const_cast<PlayerDataSerializeable*>(this)->car(id);
}
PlayerEnvironment* PlayerDataSerializeable::environment(int id) {
    return entry(envioronmentList, id);
}
int32_t PlayerDataSerializeable::starsOf(int level) const {
    if (level < 1 || level > static_cast<int>(StarsList.size())) return 0;
    return StarsList[static_cast<size_t>(level - 1)];
}

std::string toJson(const PlayerDataSerializeable& record) {
    return record_json::jsonOf(record).dump();
}
