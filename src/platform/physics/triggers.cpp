// Trigger pairs: after each step every enabled trigger asks the narrow phase what solid
// colliders it overlaps, and the sorted pair list is compared with the previous step's.
#include <algorithm>

#include "platform/physics/world_internal.h"

namespace engine::physics {

namespace {

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* self;
    int selfBody;  // -1 for none
    bool selfStatic;
    bool includeTriggers;
    std::vector<int>& out;  // collider slots, unsorted, may repeat

    OverlapCollector(const PhysicsWorld::Impl& i, const btCollisionObject* s, int body,
                     bool isStatic, bool triggers, std::vector<int>& o)
        : impl(i),
          self(s),
          selfBody(body),
          selfStatic(isStatic),
          includeTriggers(triggers),
          out(o) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self) return false;
        if ((proxy->m_collisionFilterGroup & kGroupTrigger) && !includeTriggers) return false;
        if (object->getUserIndex() == selfBody) return false;
        // Two static colliders never report each other.
        if (selfStatic && (proxy->m_collisionFilterGroup & kGroupStatic)) return false;
        return true;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Points within the contact margin but apart do not count as an overlap.
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = a->getCollisionObject() == self ? b : a;
        int slot = impl.colliderSlotOf(other->getCollisionObject(), compoundChildIndex(other));
        if (slot >= 0) out.push_back(slot);
        return 0;
    }
};

}  // namespace

void PhysicsWorld::Impl::gatherTriggerEvents() {
    std::vector<TriggerPair> current;
    std::vector<int> hits;
    for (uint32_t slot = 0; slot < colliders.size(); ++slot) {
        ColliderRec& c = colliders[slot];
        if (!c.alive || !c.def.isTrigger || !c.inWorld) continue;
        hits.clear();
        const BodyRec& b = bodies[c.body];
        OverlapCollector collect(*this, c.object.get(), static_cast<int>(c.body), b.isStatic, false,
                                 hits);
        world.contactTest(c.object.get(), collect);
        for (int other : hits) current.push_back({colliderId(slot), colliderId(other)});
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());

    events.clear();
    auto emit = [this](const TriggerPair& p, TriggerPhase phase) {
        const ColliderRec& t = colliders[p.trigger.index1 - 1];
        const ColliderRec& o = colliders[p.other.index1 - 1];
        events.push_back({phase, p.trigger, p.other, bodyId(t.body), bodyId(o.body), t.def.userId,
                          o.def.userId});
    };
    // Both lists are sorted: one merge gives Enter, Stay and Exit in pair order. Pairs of
    // colliders switched off or removed were already dropped from `pairs`, so they never exit.
    size_t i = 0, j = 0;
    while (i < current.size() || j < pairs.size()) {
        if (j == pairs.size() || (i < current.size() && current[i] < pairs[j])) {
            emit(current[i++], TriggerPhase::Enter);
        } else if (i == current.size() || pairs[j] < current[i]) {
            emit(pairs[j++], TriggerPhase::Exit);
        } else {
            emit(current[i++], TriggerPhase::Stay);
            ++j;
        }
    }
    pairs = std::move(current);
}

}  // namespace engine::physics
