// Raycast vehicles: wheel rays cast after each step, then at the start of the next one springs,
// a friction-circle tyre, anti-roll bars and stabilisers acting on what the rays found.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/world_internal.h"

namespace engine::physics {

namespace {

// Sequential passes over the wheels' tyre impulses; four wheels pulling on one chassis settle
// in a few.
constexpr int kTyreIterations = 4;
// A wheel pushed past full travel meets a bump stop: a solid contact that takes out the
// approach speed without a bounce and pushes back this fraction of the overlap per step.
constexpr btScalar kBumpStopBias = 0.2f;
// A ray that grazes the side of a kerb or a wall finds a normal steeper than this (cosine with
// the suspension axis); the tyre then grips as if on level ground rather than on the wall.
constexpr btScalar kSteepestGround = 0.5f;
// Wheelspin is capped: beyond this the tyre is simply spinning.
constexpr btScalar kMaxSpinExcess = 30;  // m/s
// A free wheel in the air slows by this rate (1/s) and never spins past kMaxAirSpin.
constexpr btScalar kAirSpinDrag = 0.5f;
constexpr btScalar kMaxAirSpin = 400;  // rad/s
constexpr btScalar kTwoPi = btScalar(2 * 3.14159265358979323846);

// A wheel passes only with finite, non-negative spring values and with positive radius and mass,
// because later code divides by the radius and by the inertia built from the mass. The two
// squared-length tests let createVehicle normalise both vectors. The 0.99 limit refuses an axle
// within about 8 degrees of the suspension axis, where their cross product would be too short to
// give a rolling direction.
bool validWheel(const WheelSetup& s) {
    auto ok = [](float v) { return std::isfinite(v) && v >= 0; };
    return s.radius > 0 && std::isfinite(s.radius) && ok(s.suspensionRestLength) &&
           ok(s.maxSuspensionTravel) && ok(s.suspensionStiffness) && ok(s.dampingCompression) &&
           ok(s.dampingRelaxation) && ok(s.maxSuspensionForce) && s.mass > 0 &&
           ok(s.frictionSlip) && ok(s.longitudinalGrip) && ok(s.rollInfluence) &&
           s.direction.lengthSquared() > 1e-8f && s.axle.lengthSquared() > 1e-8f &&
           std::abs(dot(s.direction.normalized(), s.axle.normalized())) < 0.99f;
}

// Solid disc about its axle, half of mass times radius squared: 20 kg at 0.36 m gives 1.296 kg m².
// validWheel keeps it above zero, so callers may divide by it.
btScalar wheelInertia(const WheelSetup& s) {
    return 0.5f * s.mass * s.radius * s.radius;
}

}  // namespace

// Refreshes what the rays know about the ground and applies no force. The results stay in the
// wheel records, where updateWheelPoses reads them at once and driveWheels at the start of the
// next step.
void PhysicsWorld::Impl::castWheels(VehicleRec& v) {
    const BodyRec& b = bodies[v.body];
    const btTransform& t = b.rigid->getWorldTransform();
    const btMatrix3x3& basis = t.getBasis();
    QueryFilter filter;
    filter.ignoreBody = bodyId(v.body);
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        const WheelSetup& s = v.def.wheels[i];
        WheelRuntime& w = v.wheels[i];
        // The body's transform sits at its centre of mass while connection points are measured
        // from the body's origin, so the offset comes off first. Directions and axles are only
        // rotated.
        w.hardPoint = t * toBt(s.connectionPoint - b.centerOfMass);
        w.direction = basis * toBt(s.direction);
        w.axle = basis * toBt(s.axle);
        // Reaches the bottom of the wheel at full droop: 0.35 m of rest length plus 0.36 m of
        // radius gives 0.71 m. Nothing hit within that means the wheel hangs free.
        btScalar rayLength = s.suspensionRestLength + s.radius;
        btVector3 end = w.hardPoint + w.direction * rayLength;
        RayResult hit = castRay(w.hardPoint, end, filter);
        WheelState& st = w.state;
        if (hit.slot >= 0) {
            btScalar distance = hit.fraction * rayLength;
            btScalar shortest = s.suspensionRestLength - s.maxSuspensionTravel;
            // With the default wheel the shortest length is 0.35 - 0.25 = 0.10 m. Ground 0.568 m
            // along the ray gives a length of 0.208 m and a compression of 0.142 m. Ground at 0.40
            // m would need 0.04 m, so the length stays at 0.10 m and the missing 0.06 m goes to
            // bottomedBy for the bump stop.
            w.suspensionLength = std::max(distance - s.radius, shortest);
            w.bottomedBy = std::max(btScalar(0), shortest - (distance - s.radius));
            w.contact = w.hardPoint + w.direction * distance;
            // A degenerate normal falls back to the reversed suspension direction, since
            // normalising a near-zero vector would spread NaN into the tyre frame.
            w.normal = hit.normal.fuzzyZero() ? -w.direction : hit.normal.normalized();
            // The normal must face back along the ray; the tyre's forward direction is a cross
            // product with it and would otherwise point backwards.
            if (w.normal.dot(w.direction) > 0) w.normal = -w.normal;
            // The cosine limit of 0.5 accepts ground tilted up to 60 degrees from the suspension
            // axis. The reported normal keeps the real value; only the one used for grip is
            // replaced.
            w.tyreNormal = -w.normal.dot(w.direction) >= kSteepestGround ? w.normal : -w.direction;
            const ColliderRec& c = colliders[hit.slot];
            BodyRec& ground = bodies[c.body];
            w.ground = ground.rigid.get();
            st.grounded = st.touchedGround = true;
            st.groundCollider = colliderId(hit.slot);
            st.groundUserId = c.def.userId;
            st.contactPoint = fromBt(w.contact);
            st.contactNormal = fromBt(w.normal);
        } else {
            w.suspensionLength = s.suspensionRestLength;
            w.bottomedBy = 0;
            w.contact = end;
            w.normal = -w.direction;
            w.tyreNormal = w.normal;
            w.ground = nullptr;
            st.grounded = false;
            st.groundCollider = {};
            st.groundUserId = 0;
            // An airborne wheel keeps reporting where it last touched: a tyre mark or a dust
            // puff placed at the contact must not follow the wheel through the air.
            if (!st.touchedGround) {
                st.contactPoint = fromBt(w.contact);
                st.contactNormal = fromBt(w.normal);
            }
        }
        // Derived from the clamped length, so it stops at maxSuspensionTravel even when the wheel
        // is pushed further, and is 0 for a wheel that found nothing.
        st.compression = s.suspensionRestLength - w.suspensionLength;
    }
}

// Works in stages that change the chassis velocity at once, so their order matters: springs and
// bump stops settle the wheel loads, loads set the grip limits, tyres spend that grip, and spin
// and slip are read from the resulting motion. The stabilisers come last. The step length is a
// divisor and must be positive.
void PhysicsWorld::Impl::driveWheels(VehicleRec& v, float dt) {
    BodyRec& b = bodies[v.body];
    btRigidBody& chassis = *b.rigid;
    // A kinematic body takes no impulses, so the wheels are only brought to rest. Spin angle and
    // contact data stay as they were.
    if (b.kinematic) {
        for (WheelRuntime& w : v.wheels) {
            w.spin = w.spinExcess = 0;
            w.state.load = w.state.forwardSlip = w.state.sidewaysSlip = 0;
        }
        return;
    }
    const VehicleTuning& tune = v.def.tuning;
    const btVector3 gravityStep = world.getGravity() * dt;
    const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
    const btVector3 up = basis.getColumn(1), forward = basis.getColumn(2);
    const btVector3 com = chassis.getCenterOfMassPosition();
    // An inverse mass of zero marks a body that impulses cannot move. Such ground gets no reaction
    // and adds nothing to the impulse denominators.
    auto movable = [](btRigidBody* r) { return r && r->getInvMass() > 0; };
    // Velocity of the chassis over the ground at a point, as it will be when the next step has
    // added gravity: friction that cancels this one leaves nothing for gravity to slide.
    auto relativeVelocity = [&](const WheelRuntime& w, const btVector3& p, bool predicted) {
        btVector3 vel = chassis.getVelocityInLocalPoint(p - com);
        if (predicted) vel += gravityStep;
        if (w.ground) {
            vel -= w.ground->getVelocityInLocalPoint(p - w.ground->getCenterOfMassPosition());
            // Movable ground gains the same gravity step as the chassis, so the two cancel and a
            // car standing on a falling platform sees no extra approach speed.
            if (predicted && movable(w.ground)) vel -= gravityStep;
        }
        return vel;
    };
    // Ground that can move receives the opposite impulse at the same point, which conserves
    // momentum between car and ground. It is woken first because a sleeping body would not act on
    // the push.
    auto push = [&](WheelRuntime& w, const btVector3& impulse, const btVector3& p) {
        chassis.applyImpulse(impulse, p - com);
        if (movable(w.ground)) {
            w.ground->activate(true);
            w.ground->applyImpulse(-impulse, p - w.ground->getCenterOfMassPosition());
        }
    };

    // The ground found after the last step may have been switched off or removed since.
    for (WheelRuntime& w : v.wheels) {
        if (!w.state.grounded) continue;
        // The lookup goes through the handle, not the pointer kept from the ray, because that
        // pointer may refer to a body destroyed in between. Clearing the grounded flag takes the
        // wheel out of the contact stages below.
        const ColliderRec* c = collider(w.state.groundCollider);
        if (c && c->def.enabled) {
            w.ground = bodies[c->body].rigid.get();
        } else {
            w.ground = nullptr;
            w.state.grounded = false;
        }
    }

    // Springs, dampers and bump stops push along the suspension axis at the contact: pushing
    // along the ground normal would kick the car sideways off every edge a ray grazes.
    int groundedCount = 0;
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        const WheelSetup& s = v.def.wheels[i];
        WheelRuntime& w = v.wheels[i];
        w.state.load = 0;
        if (!w.state.grounded) continue;
        ++groundedCount;
        // The suspension direction points down, so a chassis sinking toward the ground gives a
        // positive rate.
        btScalar rate = relativeVelocity(w, w.contact, false).dot(w.direction);  // + compressing
        btScalar damping = rate > 0 ? s.dampingCompression : s.dampingRelaxation;
        btScalar force = s.suspensionStiffness * w.state.compression + damping * rate;
        // The floor of zero keeps a fast-extending damper from pulling the car down. With default
        // values, 0.1 m of compression closing at 0.2 m/s gives 4500 + 700 = 5200 N; extending at
        // 1.5 m/s gives 4500 - 6750, which becomes 0.
        force = std::clamp(force, btScalar(0), btScalar(s.maxSuspensionForce));
        w.state.load = force;
        push(w, -w.direction * (force * dt), w.contact);
    }

    // The running total starts from zero in each step; it lets a later pass take back part of an
    // earlier push.
    for (WheelRuntime& w : v.wheels) w.accStop = 0;
    for (int pass = 0; pass < kTyreIterations; ++pass) {
        for (WheelRuntime& w : v.wheels) {
            if (!w.state.grounded || w.bottomedBy <= 0) continue;
            btScalar denom = chassis.computeImpulseDenominator(w.contact, w.direction);
            if (movable(w.ground)) {
                denom += w.ground->computeImpulseDenominator(w.contact, w.direction);
            }
            // Written as a negated comparison so that a NaN denominator is skipped along with
            // zero.
            if (!(denom > 0)) continue;
            btScalar approach = relativeVelocity(w, w.contact, true).dot(w.direction);
            // A negative approach speed means separating. An overlap of 0.06 m at a 0.02 s step
            // asks for 0.2 * 0.06 / 0.02 = 0.6 m/s of separation.
            btScalar wanted = -kBumpStopBias * w.bottomedBy / dt;
            // The clamp is on the total, not on the increment: a single pass may pull back, but
            // the sum over the passes can only push the chassis away from the ground.
            btScalar total = std::max(btScalar(0), w.accStop + (approach - wanted) / denom);
            push(w, -w.direction * (total - w.accStop), w.contact);
            w.accStop = total;
        }
    }
    // Turns the impulse back into newtons. This has to come before the tyre limits, so that a
    // wheel on its stop has grip for the weight it really carries.
    for (WheelRuntime& w : v.wheels) w.state.load += w.accStop / dt;

    for (const AntiRollBar& bar : v.def.antiRollBars) {
        WheelRuntime& a = v.wheels[bar.wheelA];
        WheelRuntime& c = v.wheels[bar.wheelB];
        btScalar ca = a.state.grounded ? a.state.compression : 0;
        btScalar cc = c.state.grounded ? c.state.compression : 0;
        // Compressions of 0.10 m and 0.04 m with a stiffness of 20000 give 1200 N, up at wheel A
        // and down at wheel B. An airborne wheel counts as uncompressed and receives no impulse
        // itself. The wheel loads are not adjusted for this force.
        btScalar force = (ca - cc) * bar.stiffness;
        if (a.state.grounded) chassis.applyImpulse(up * (force * dt), a.hardPoint - com);
        if (c.state.grounded) chassis.applyImpulse(up * (-force * dt), c.hardPoint - com);
    }

    // Grows with the square of speed: 1.5 at 40 m/s gives 2400 N. It is not added to the wheel
    // loads, so it reaches the grip only once it has compressed the springs.
    if (groundedCount > 0 && tune.downforce > 0) {
        chassis.applyCentralImpulse(-up *
                                    (tune.downforce * chassis.getLinearVelocity().length2() * dt));
    }

    // Tyre frames and limits.
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        const WheelSetup& s = v.def.wheels[i];
        WheelRuntime& w = v.wheels[i];
        // Cleared before the early exits below, so a wheel that leaves the loop there is skipped
        // by the tyre passes and treated as freely spinning afterwards.
        w.gripping = false;
        w.saturated = false;
        w.accLong = w.accLat = w.accBrake = 0;
        if (!w.state.grounded) continue;
        btQuaternion steer(-w.direction, btScalar(w.input.steerAngle * kDegToRad));
        btVector3 axle = quatRotate(steer, w.axle);
        // With the axle at +X and the normal at +Y this gives +Z, the chassis' forward. The side
        // vector below then comes out as +X, the wheel's right.
        btVector3 fwd = axle.cross(w.tyreNormal);
        if (fwd.length2() < btScalar(1e-6)) continue;  // axle along the normal: no rolling
        w.forward = fwd.normalized();
        w.side = w.tyreNormal.cross(w.forward);
        // Lifting the tyre forces toward the centre of mass trades realism for not rolling over.
        btVector3 r = w.contact - com;
        // Only the vertical part of the lever arm shrinks. A contact 0.5 m below the centre of
        // mass with a roll influence of 0.15 acts as if 0.075 m below it.
        r -= up * (r.dot(up) * (1 - btScalar(s.rollInfluence)));
        w.applyPoint = com + r;
        auto denominator = [&](const btVector3& dir) {
            btScalar d = chassis.computeImpulseDenominator(w.applyPoint, dir);
            if (movable(w.ground)) d += w.ground->computeImpulseDenominator(w.applyPoint, dir);
            return d;
        };
        w.denomForward = denominator(w.forward);
        w.denomSide = denominator(w.side);
        if (!(w.denomForward > 0) || !(w.denomSide > 0)) continue;
        // Torque over radius is the force at the tread, times the step gives an impulse: 360 N m
        // on a 0.36 m wheel is 1000 N, or 20 N s in a 0.02 s step.
        w.motorImpulse = w.input.motorTorque / s.radius * dt;
        // Rolling resistance joins the brake limit, so a coasting wheel is slowed gently by the
        // same solver and can never be pushed backwards by it.
        w.brakeLimit = (std::max(0.0f, w.input.brakeTorque) / s.radius +
                        tune.rollingResistance * w.state.load) *
                       dt;
        w.gripLimit = s.frictionSlip * w.state.load * dt;
        w.gripping = true;
    }

    // Each pass drives every tyre toward rolling without sliding (the brake toward standing),
    // within its friction ellipse, keeping the impulse totals so that later passes correct
    // earlier ones.
    for (int pass = 0; pass < kTyreIterations; ++pass) {
        for (size_t i = 0; i < v.wheels.size(); ++i) {
            const WheelSetup& s = v.def.wheels[i];
            WheelRuntime& w = v.wheels[i];
            if (!w.gripping) continue;
            // Read again for each wheel in each pass, because the pushes of the other wheels have
            // changed the chassis velocity since.
            btVector3 vel = relativeVelocity(w, w.applyPoint, true);
            // The impulse that would stop the forward motion, limited to what the brake can supply
            // in either direction. The motor share is added afterwards and does not count against
            // this limit.
            btScalar brake = std::clamp(w.accBrake - vel.dot(w.forward) / w.denomForward,
                                        -w.brakeLimit, w.brakeLimit);
            btScalar lat = w.accLat - vel.dot(w.side) / w.denomSide;
            btScalar lng = w.motorImpulse + brake;
            bool saturated = false;
            if (w.gripLimit <= 0) {
                lng = lat = 0;
                saturated = true;
            } else {
                btScalar ex = lng / (w.gripLimit * s.longitudinalGrip);
                btScalar ey = lat / w.gripLimit;
                btScalar e2 = ex * ex + ey * ey;
                // Outside the ellipse both parts shrink by one factor, which keeps the direction
                // of the combined force in ellipse terms. With a limit of 100 and a longitudinal
                // grip of 1.2, 120 forward and 100 sideways give 2, so they are scaled by 0.707 to
                // about 85 and 71.
                if (e2 > 1) {
                    btScalar k = 1 / std::sqrt(e2);
                    lng *= k;
                    lat *= k;
                    saturated = true;
                }
            }
            // Only the change from the previous total is applied, since earlier passes have
            // already pushed.
            push(w, w.forward * (lng - w.accLong) + w.side * (lat - w.accLat), w.applyPoint);
            w.accLong = lng;
            w.accLat = lat;
            // Stores the brake share left after scaling, so the next pass does not build on an
            // impulse the ground never took.
            w.accBrake = lng - w.motorImpulse;
            w.saturated = saturated;
        }
    }

    // Wheel spin and slip.
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        const WheelSetup& s = v.def.wheels[i];
        WheelRuntime& w = v.wheels[i];
        WheelState& st = w.state;
        st.forwardSlip = st.sidewaysSlip = 0;
        if (w.gripping) {
            // The wheel turns with the actual speed at the contact patch, without the predicted
            // gravity used to solve the tyre forces.
            btScalar rolling = relativeVelocity(w, w.contact, false).dot(w.forward);
            st.sidewaysSlip = relativeVelocity(w, w.applyPoint, true).dot(w.side);
            bool locked = w.saturated && w.input.brakeTorque > std::abs(w.input.motorTorque);
            // The part of the motor impulse the tyre could not pass to the ground. It spins the
            // wheel up only when it has the motor's own sign.
            btScalar unspent = w.motorImpulse - w.accLong;
            if (locked) {
                w.spinExcess = 0;
                w.spin = 0;
                st.forwardSlip = -rolling;
            } else if (w.saturated && w.motorImpulse != 0 && unspent * w.motorImpulse > 0) {
                // Leftover impulse times radius, over inertia, is a gain in angular speed; another
                // radius makes it surface speed. 2 N s on the default wheel adds 2 * 0.1296 /
                // 1.296 = 0.2 m/s. The excess builds up over steps while the tyre slips under
                // power and drops to zero once it holds.
                w.spinExcess += unspent * s.radius * s.radius / wheelInertia(s);
                w.spinExcess = std::clamp(w.spinExcess, -kMaxSpinExcess, kMaxSpinExcess);
                w.spin = (rolling + w.spinExcess) / s.radius;
                st.forwardSlip = w.spinExcess;
            } else {
                w.spinExcess = 0;
                w.spin = rolling / s.radius;
            }
        } else {
            btScalar inertia = wheelInertia(s);
            w.spin += w.input.motorTorque / inertia * dt;
            btScalar slow = std::max(0.0f, w.input.brakeTorque) / inertia * dt;
            // The brake works against the current spin and stops at zero, so a strong brake cannot
            // reverse a wheel in the air.
            w.spin = w.spin > 0 ? std::max(btScalar(0), w.spin - slow)
                                : std::min(btScalar(0), w.spin + slow);
            // The floor keeps a long step from turning the drag into a reversal of spin.
            w.spin *= std::max(btScalar(0), 1 - kAirSpinDrag * dt);
            w.spin = std::clamp(w.spin, -kMaxAirSpin, kMaxAirSpin);
            w.spinExcess = 0;
        }
        w.angle = std::fmod(w.angle + w.spin * dt, kTwoPi);
        // fmod keeps the sign of its first argument, so a wheel rolling backwards gives a negative
        // remainder and needs one turn added.
        if (w.angle < 0) w.angle += kTwoPi;
    }

    // Stabilisers act on the angular velocity directly: their gains are accelerations.
    btVector3 omega = chassis.getAngularVelocity();
    if (tune.uprightStiffness > 0 || tune.uprightDamping > 0) {
        // World up with its part along the forward axis removed, so the correction is pure roll
        // and leaves pitch alone. With the nose straight up or down nothing remains, and the
        // stabiliser is skipped.
        btVector3 target = btVector3(0, 1, 0) - forward * forward.y();
        if (target.length2() > btScalar(1e-6)) {
            // A positive turn about +Z carries +Y toward -X, hence the minus sign for a lean that
            // is positive toward +X.
            target = quatRotate(btQuaternion(forward, btScalar(-v.lean * kDegToRad)),
                                target.normalized());
            // Signed roll angle from the current up to the target about the forward axis. The
            // two-argument form covers the full circle, so a bike past 90 degrees still turns back
            // the right way.
            btScalar error = std::atan2(up.cross(target).dot(forward), up.dot(target));
            btScalar rate = omega.dot(forward);
            omega += forward * ((tune.uprightStiffness * error - tune.uprightDamping * rate) * dt);
        }
    }
    if (groundedCount == 0) {
        // The length of this cross product is the sine of the tilt. It vanishes both when level
        // and when exactly upside down, where no turning axis is defined, so the length test below
        // also guards the division.
        btVector3 axis = up.cross(btVector3(0, 1, 0));
        btScalar sine = axis.length();
        if (tune.airUprightStiffness > 0 && sine > btScalar(1e-6)) {
            btScalar angle = std::atan2(sine, up.y());
            omega += axis * (tune.airUprightStiffness * angle * dt / sine);
        }
        omega *= std::max(btScalar(0), 1 - tune.airAngularDamping * dt);
    }
    chassis.setAngularVelocity(omega);
}

// Places the wheels for drawing from values already computed. It should follow castWheels, which
// supplies the hard point, direction and suspension length for the current chassis pose.
void PhysicsWorld::Impl::updateWheelPoses(VehicleRec& v) {
    const BodyRec& b = bodies[v.body];
    Quat chassis = fromBt(b.rigid->getWorldTransform().getRotation());
    for (WheelRuntime& w : v.wheels) {
        WheelState& st = w.state;
        st.position = fromBt(w.hardPoint + w.direction * w.suspensionLength);
        // Read from the right: the wheel spins about its own axle, is steered, is turned into its
        // mounting, then follows the chassis. Swapping spin and steering would make the steering
        // axis roll with the wheel.
        st.rotation = (chassis * w.mount * Quat::angleAxis(w.input.steerAngle, Vec3::up()) *
                       Quat::angleAxis(w.angle * kRadToDeg, Vec3::right()))
                          .normalized();
        st.rpm = w.spin * 60.0f / kTwoPi;
        st.rotationAngle = w.angle * kRadToDeg;
        // Rounding can bring an angle just under a full turn to exactly 360, which is outside the
        // reported range.
        if (st.rotationAngle >= 360.0f) st.rotationAngle = 0;
    }
}

// ---------------------------------------------------------------------------------------------

VehicleId PhysicsWorld::createVehicle(BodyId chassis, const VehicleDef& def) {
    Impl& w = *impl_;
    BodyRec* b = w.body(chassis);
    if (!ENGINE_CHECK(b && b->rigid, "createVehicle: needs a moving body")) return {};
    if (!ENGINE_CHECK(b->vehicle < 0, "createVehicle: the body already is a vehicle")) return {};
    if (def.wheels.empty() || !std::all_of(def.wheels.begin(), def.wheels.end(), validWheel)) {
        log::warn(
            "physics: vehicle refused: it needs wheels with positive radius and mass, "
            "non-negative spring values and an axle across the suspension");
        return {};
    }
    // driveWheels indexes the wheels with these numbers unchecked, so a bad bar has to be refused
    // here. Nothing has been changed yet at this point, so a refusal leaves the body as it was.
    for (const AntiRollBar& bar : def.antiRollBars) {
        int n = static_cast<int>(def.wheels.size());
        if (bar.wheelA < 0 || bar.wheelA >= n || bar.wheelB < 0 || bar.wheelB >= n ||
            bar.wheelA == bar.wheelB) {
            log::warn("physics: vehicle refused: an anti-roll bar names a wheel it does not have");
            return {};
        }
    }
    uint32_t slot;
    if (!w.freeVehicles.empty()) {
        slot = w.freeVehicles.back();
        w.freeVehicles.pop_back();
    } else {
        slot = static_cast<uint32_t>(w.vehicles.size());
        w.vehicles.emplace_back();
    }
    // Taken only after the list may have grown, since growing it can move the records.
    VehicleRec& v = w.vehicles[slot];
    // The generation outlives the reset and goes up by one, so a handle to a reused slot differs
    // from those given out for it before.
    uint32_t generation = v.generation + 1;
    v = VehicleRec{};
    v.generation = generation;
    v.alive = true;
    v.body = chassis.index1 - 1;
    v.def = def;
    v.wheels.resize(def.wheels.size());
    for (size_t i = 0; i < def.wheels.size(); ++i) {
        // Normalises the vehicle's own copy; the caller's definition is untouched. The ray and
        // spring code treats the direction as a unit vector, so lengths along it are in metres.
        WheelSetup& s = v.def.wheels[i];
        s.direction = s.direction.normalized();
        s.axle = s.axle.normalized();
        Vec3 wheelUp = -s.direction;
        // The default wheel crosses +X with +Y to get +Z as forward, so its mount adds no turn. A
        // tilted suspension or axle ends up in the mount rotation instead.
        v.wheels[i].mount = Quat::lookRotation(cross(s.axle, wheelUp), wheelUp);
        v.wheels[i].suspensionLength = s.suspensionRestLength;
    }
    b->vehicle = static_cast<int>(slot);
    b->allowSleep = false;
    // Wheel forces are not contacts Bullet knows about, so it could put a car resting on its
    // springs to sleep.
    if (!b->kinematic) b->rigid->forceActivationState(DISABLE_DEACTIVATION);
    // Casting at once gives wheelState a real contact and pose before the first step.
    w.castWheels(v);
    w.updateWheelPoses(v);
    return {slot + 1, v.generation};
}

void PhysicsWorld::destroyVehicle(VehicleId id) {
    Impl& w = *impl_;
    VehicleRec* v = w.vehicle(id);
    if (!ENGINE_CHECK(v, "destroyVehicle: no such vehicle")) return;
    // Frees the body to become a vehicle again; createVehicle refuses one whose link is still set.
    w.bodies[v->body].vehicle = -1;
    // Carried across the reset so that the slot's numbering continues when createVehicle reuses
    // it.
    uint32_t generation = v->generation;
    *v = VehicleRec{};
    v->generation = generation;
    w.freeVehicles.push_back(id.index1 - 1);
}

bool PhysicsWorld::isValid(VehicleId id) const {
    return impl_->vehicle(id) != nullptr;
}

BodyId PhysicsWorld::vehicleBody(VehicleId id) const {
    const VehicleRec* v = impl_->vehicle(id);
    return v ? impl_->bodyId(v->body) : BodyId{};
}

int PhysicsWorld::wheelCount(VehicleId id) const {
    const VehicleRec* v = impl_->vehicle(id);
    return v ? static_cast<int>(v->wheels.size()) : 0;
}

void PhysicsWorld::setWheelInput(VehicleId id, int wheel, const WheelInput& input) {
    VehicleRec* v = impl_->vehicle(id);
    if (!ENGINE_CHECK(v && wheel >= 0 && wheel < static_cast<int>(v->wheels.size()),
                      "setWheelInput: no such vehicle or wheel"))
        return;
    // Bad values are replaced one by one, so a NaN steering angle still lets the motor and brake
    // through. Without this a single NaN would spread into the chassis velocity.
    WheelInput in = input;
    if (!std::isfinite(in.motorTorque)) in.motorTorque = 0;
    if (!std::isfinite(in.brakeTorque) || in.brakeTorque < 0) in.brakeTorque = 0;
    if (!std::isfinite(in.steerAngle)) in.steerAngle = 0;
    v->wheels[wheel].input = in;
}

WheelInput PhysicsWorld::wheelInput(VehicleId id, int wheel) const {
    const VehicleRec* v = impl_->vehicle(id);
    if (!v || wheel < 0 || wheel >= static_cast<int>(v->wheels.size())) return {};
    return v->wheels[wheel].input;
}

const WheelState& PhysicsWorld::wheelState(VehicleId id, int wheel) const {
    // A shared default state gives the returned reference something lasting to refer to when the
    // handle or index is bad. For a real wheel the reference is to live data: later steps change
    // it, and destroying the vehicle ends it.
    static const WheelState none;
    const VehicleRec* v = impl_->vehicle(id);
    if (!v || wheel < 0 || wheel >= static_cast<int>(v->wheels.size())) return none;
    return v->wheels[wheel].state;
}

void PhysicsWorld::setLean(VehicleId id, float degrees) {
    VehicleRec* v = impl_->vehicle(id);
    // A non-finite angle is ignored silently and the previous lean stays in force.
    if (!ENGINE_CHECK(v, "setLean: no such vehicle") || !std::isfinite(degrees)) return;
    v->lean = degrees;
}

float PhysicsWorld::forwardSpeed(VehicleId id) const {
    const VehicleRec* v = impl_->vehicle(id);
    if (!v) return 0;
    const btRigidBody& r = *impl_->bodies[v->body].rigid;
    // Signed: negative while reversing, and zero for purely sideways sliding.
    return r.getLinearVelocity().dot(r.getWorldTransform().getBasis().getColumn(2));
}

PhysicsWorld::SpawnedVehicle PhysicsWorld::spawnVehicle(const VehiclePreset& preset, Vec3 position,
                                                        Quat rotation, uint64_t chassisUserId) {
    BodyDef body = preset.body;
    // Overrides the preset's type, because createVehicle needs a body that can move. The pose and
    // the collider's user id are also set on copies, so one preset can serve many spawns.
    body.type = BodyType::Dynamic;
    body.position = position;
    body.rotation = rotation;
    SpawnedVehicle out;
    out.body = createBody(body);
    ColliderDef chassis = preset.chassis;
    chassis.userId = chassisUserId;
    out.chassis = addCollider(out.body, chassis);
    out.vehicle = createVehicle(out.body, preset.vehicle);
    return out;
}

}  // namespace engine::physics
