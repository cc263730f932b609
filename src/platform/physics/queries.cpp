/*
 * Answers ray casts and sphere or box overlap tests on the Bullet world. A ray first collects
 * candidate objects from the broadphase, then tests their shapes one by one in exact form and
 * keeps the nearest hit. An overlap places a temporary object in the wanted pose and gathers the
 * colliders Bullet finds in contact with it. Both filter in two stages, whole objects by trigger
 * group and ignored body, then single colliders by layer and the caller's callback, and both give
 * results that do not depend on Bullet's visiting order.
 */
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "platform/physics/world_internal.h"

namespace engine::physics {

// An object that stands for a single collider carries that slot in its second user index.
// Otherwise the first index is the body slot and the child index picks from its list: body 4,
// child 2 gives bodies[4].children[2]. Anything out of range gives -1, which callers treat as no
// collider.
int PhysicsWorld::Impl::colliderSlotOf(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex2() >= 0) return object->getUserIndex2();
    int bodySlot = object->getUserIndex();
    if (bodySlot < 0 || static_cast<size_t>(bodySlot) >= bodies.size()) return -1;
    const BodyRec& b = bodies[bodySlot];
    if (childIndex < 0 || static_cast<size_t>(childIndex) >= b.children.size()) return -1;
    return static_cast<int>(b.children[childIndex]);
}

namespace {

// The callback runs last, only for colliders whose layer bit is set: layer 3 needs bit value 8.
// castRay asks before the shape test, so the callback may see colliders the ray misses; an overlap
// asks once per contact point, so it may see one collider several times.
bool passes(const PhysicsWorld::Impl& impl, int slot, const QueryFilter& filter) {
    if (slot < 0) return false;
    const ColliderRec& c = impl.colliders[slot];
    if (!(filter.layerMask & (1u << c.def.layer))) return false;
    return !filter.accept || filter.accept(impl.colliderId(slot), c.def.userId);
}

bool proxyPasses(const btBroadphaseProxy* proxy, const QueryFilter& filter) {
    if ((proxy->m_collisionFilterGroup & kGroupTrigger) && !filter.includeTriggers) return false;
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A handle with index1 5 matches user index 4. The null test must come first, because 0 - 1
    // wraps and converts to -1, the value Bullet gives objects without a user index.
    return filter.ignoreBody.isNull() ||
           object->getUserIndex() != static_cast<int>(filter.ignoreBody.index1 - 1);
}

// Ray against one convex primitive in its own frame: the ray is `o + d·t`, t in [0, tMax].
// Rays that start inside report nothing, as the closest-hit query promises.
struct LocalHit {
    // Distance along the ray, in the same units as the shape, because rayShape passes a unit
    // direction.
    btScalar t;
    btVector3 normal;
};

// Cuts the ray with the three pairs of faces and keeps the latest entry and earliest exit. With
// half extents of 1, a ray from (-3, 0, 0) along +x enters at 2 and leaves at 4, giving t = 2 and
// normal (-1, 0, 0).
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, btScalar tMax,
            LocalHit& hit) {
    btScalar tNear = 0, tFar = tMax;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them, so it either misses outright or this
        // axis sets no limit; dividing would blow up.
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        btScalar inv = 1 / d[i];
        btScalar t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
        btScalar s = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // tNear starts at 0, so entries behind the origin are ignored. If no axis raises it, the
        // ray began inside or on the surface and axis stays -1.
        if (t0 > tNear) {
            tNear = t0;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    if (axis < 0) return false;  // inside
    hit.t = tNear;
    hit.normal = btVector3(0, 0, 0);
    hit.normal[axis] = sign;
    return true;
}

// Solves t² + 2bt + cc = 0, which holds only for a unit direction. From (0, 0, -5) along +z at a
// unit sphere in the origin, b = -5, cc = 24 and disc = 1, so t = 4. A positive b from outside
// means the sphere lies behind.
bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r,
               btScalar tMax, LocalHit& hit) {
    btVector3 m = o - c;
    btScalar b = m.dot(d), cc = m.length2() - r * r;
    if (cc <= 0) return false;  // inside
    btScalar disc = b * b - cc;
    if (b > 0 || disc < 0) return false;
    btScalar t = -b - std::sqrt(disc);
    if (t < 0 || t > tMax) return false;
    hit.t = t;
    hit.normal = (m + d * t) / r;
    return true;
}

bool rayCapsule(const btVector3& o, const btVector3& d, int up, btScalar halfHeight, btScalar r,
                btScalar tMax, LocalHit& hit) {
    btVector3 a(0, 0, 0), b(0, 0, 0);
    a[up] = -halfHeight;
    b[up] = halfHeight;
    // Inside: distance from the core segment below the radius.
    btScalar along = std::clamp(o[up], -halfHeight, halfHeight);
    btVector3 nearest(0, 0, 0);
    nearest[up] = along;
    if ((o - nearest).length2() <= r * r) return false;
    bool found = false;
    LocalHit best{tMax, btVector3(0, 0, 0)};
    // The cylinder between the caps: drop the axis component and solve in the plane.
    btVector3 op = o, dp = d;
    op[up] = 0;
    dp[up] = 0;
    // The flattened direction is shorter than 1 for a slanted ray, hence the division by qa below.
    // Near zero the ray runs along the axis and only the caps can be hit.
    btScalar qa = dp.length2(), qb = op.dot(dp), qc = op.length2() - r * r;
    if (qa > btScalar(1e-12)) {
        btScalar disc = qb * qb - qa * qc;
        if (disc >= 0) {
            btScalar t = (-qb - std::sqrt(disc)) / qa;
            btScalar y = o[up] + d[up] * t;
            if (t >= 0 && t <= best.t && y >= -halfHeight && y <= halfHeight) {
                btVector3 p = op + dp * t;
                best = {t, p / r};
                found = true;
            }
        }
    }
    for (const btVector3& c : {a, b}) {
        LocalHit h;
        // Passing best.t as the limit lets a cap win only when it is no farther than the hit so
        // far. Whole spheres can be tested because a ray reaches the half hidden in the cylinder
        // only after entering the capsule elsewhere.
        if (raySphere(o, d, c, r, best.t, h)) {
            best = h;
            found = true;
        }
    }
    if (found) hit = best;
    return found;
}

// Gathers objects without testing them, leaving exact tests until the tree walk is over. The two
// points must differ, since their difference is normalised.
struct CollectCandidates : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*> objects;
    CollectCandidates(const btVector3& from, const btVector3& to) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // Bullet's tree walk reads these base fields for its box tests, so they must be filled
            // before rayTest; the large value stands in for dividing by zero.
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Bullet's own ray test, kept for triangle meshes, where it is exact.
struct MeshRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 1, 0};
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_closestHitFraction = r.m_hitFraction;
        // hasHit() looks at this pointer, so without it a hit would be taken for a miss.
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Closest hit of the segment from → to (fraction in [0, 1]) on one shape placed at `t`.
bool rayShape(const btCollisionShape& shape, const btTransform& t, const btCollisionObject& owner,
              const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal) {
    // Moving the segment into the shape's frame keeps its length, so a hit at 4 on a 10 m segment
    // is fraction 0.4 in the world as well.
    btVector3 o = t.invXform(from), e = t.invXform(to);
    btVector3 seg = e - o;
    btScalar length = seg.length();
    if (length <= 0) return false;
    btVector3 d = seg / length;
    LocalHit h;
    bool hit = false;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            // Bullet stores a box shrunk by its collision margin; adding it back gives the real
            // faces.
            hit = rayBox(o, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                         length, h);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(o, d, btVector3(0, 0, 0),
                            static_cast<const btSphereShape&>(shape).getRadius(), length, h);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            hit = rayCapsule(o, d, c.getUpAxis(), c.getHalfHeight(), c.getRadius(), length, h);
            break;
        }
        default: {
            MeshRay cb;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            const_cast<btCollisionObject*>(&owner), &shape, t, cb);
            if (!cb.hasHit()) return false;
            fraction = cb.m_closestHitFraction;
            normal = cb.normal;
            return true;
        }
    }
    if (!hit) return false;
    fraction = h.t / length;
    normal = t.getBasis() * h.normal;
    return true;
}

}  // namespace

PhysicsWorld::Impl::RayResult PhysicsWorld::Impl::castRay(const btVector3& from,
                                                          const btVector3& to,
                                                          const QueryFilter& filter) const {
    RayResult best;
    CollectCandidates candidates(from, to);
    const_cast<btDbvtBroadphase&>(broadphase).rayTest(from, to, candidates);
    // The broadphase walks its trees in an order of its own: keep the nearest hit, and on a tie
    // the lowest collider slot, so the answer does not depend on that order.
    auto consider = [&](int slot, const btCollisionShape& shape, const btTransform& t,
                        const btCollisionObject& owner) {
        if (!passes(*this, slot, filter)) return;
        btScalar fraction;
        btVector3 normal;
        if (!rayShape(shape, t, owner, from, to, fraction, normal)) return;
        if (best.slot < 0 || fraction < best.fraction ||
            (fraction == best.fraction && slot < best.slot)) {
            best.slot = slot;
            best.fraction = fraction;
            best.normal = normal;
        }
    };
    for (const btCollisionObject* object : candidates.objects) {
        if (!proxyPasses(object->getBroadphaseHandle(), filter)) continue;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& t = object->getWorldTransform();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                // The child index must follow the order of the body's collider list, since
                // colliderSlotOf uses it to find the slot.
                consider(colliderSlotOf(object, i), *compound->getChildShape(i),
                         t * compound->getChildTransform(i), *object);
            }
        } else {
            consider(colliderSlotOf(object, -1), *shape, t, *object);
        }
    }
    return best;
}

std::optional<RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            const QueryFilter& filter) const {
    const Impl& w = *impl_;
    Vec3 dir = direction.normalized();
    // Written as a negated comparison so that a NaN length is refused along with zero and negative
    // ones.
    if (dir == Vec3{} || !(maxDistance > 0) || !std::isfinite(maxDistance)) return std::nullopt;
    Impl::RayResult r = w.castRay(toBt(origin), toBt(origin + dir * maxDistance), filter);
    if (r.slot < 0) return std::nullopt;
    RayHit hit;
    hit.distance = r.fraction * maxDistance;
    hit.point = origin + dir * hit.distance;
    Vec3 n = fromBt(r.normal).normalized();
    // A triangle struck from behind may report a normal pointing along the ray; turning it keeps
    // the promise that it faces the origin.
    hit.normal = dot(n, dir) > 0 ? -n : n;
    hit.collider = w.colliderId(r.slot);
    hit.body = w.bodyId(w.colliders[r.slot].body);
    hit.userId = w.colliders[r.slot].def.userId;
    return hit;
}

namespace {

struct OverlapQuery : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const QueryFilter& filter;
    const btCollisionObject* probe;
    std::vector<int> slots;

    OverlapQuery(const PhysicsWorld::Impl& i, const QueryFilter& f, const btCollisionObject* p)
        : impl(i), filter(f), probe(p) {}

    // Replaces Bullet's own group and mask test, so the query filter alone decides what the probe
    // meets.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxyPasses(proxy, filter);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = a->getCollisionObject() == probe ? b : a;
        int slot = impl.colliderSlotOf(other->getCollisionObject(), compoundChildIndex(other));
        if (passes(impl, slot, filter)) slots.push_back(slot);
        return 0;
    }
};

std::vector<ColliderId> runOverlap(const PhysicsWorld::Impl& w, btCollisionShape& shape,
                                   const btTransform& pose, const QueryFilter& filter) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapQuery q(w, filter, &probe);
    const_cast<btDiscreteDynamicsWorld&>(w.world).contactTest(&probe, q);
    // A collider adds its slot once per contact point, so slots 7, 3, 7 become 3, 7.
    std::sort(q.slots.begin(), q.slots.end());
    q.slots.erase(std::unique(q.slots.begin(), q.slots.end()), q.slots.end());
    std::vector<ColliderId> out;
    out.reserve(q.slots.size());
    for (int slot : q.slots) out.push_back(w.colliderId(slot));
    return out;
}

}  // namespace

std::vector<ColliderId> PhysicsWorld::overlapSphere(Vec3 centre, float radius,
                                                    const QueryFilter& filter) const {
    if (!(radius > 0)) return {};
    btSphereShape sphere(radius);
    return runOverlap(*impl_, sphere, toBt(centre, Quat{}), filter);
}

std::vector<ColliderId> PhysicsWorld::overlapBox(Vec3 centre, Vec3 halfExtents, Quat rotation,
                                                 const QueryFilter& filter) const {
    if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0)) return {};
    btBoxShape box(toBt(halfExtents));
    // The margin is capped at a fifth of the smallest half extent, so a thin box keeps a solid
    // core: 0.1 gives 0.02, while 0.2 and above give 0.04.
    box.setMargin(std::min(
        btScalar(0.04), btScalar(0.2) * std::min({halfExtents.x, halfExtents.y, halfExtents.z})));
    return runOverlap(*impl_, box, toBt(centre, rotation), filter);
}

}  // namespace engine::physics
