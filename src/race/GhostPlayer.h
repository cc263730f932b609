// Replays the ghost of the best run: a see-through vehicle in the look of the one the best run
// was driven with, where that vehicle was at the same moment of its run. It has no body and no
// collider, so it neither touches nor triggers anything; it waits on the start line, leaves with
// the player and is gone at the end of its run. A preference hides it (read at each start).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/components.h"
#include "state/GhostRun.h"

class GhostPlayer : public engine::Component {
  public:
    /// Whether runs show the ghost: the preference "ShowGhost", on unless set to 0.
    static bool ghostShown();
    static void setGhostShown(bool shown);
    /// How see-through a ghost is: the share of its own alpha its renderers draw with.
    static constexpr float kAlpha = 0.45f;
    /// A cool light of its own, added to every part: what tells a ghost from a car.
    static constexpr engine::Color kGlow = engine::Color(0.16f, 0.22f, 0.32f);

    /// Metres from the player's vehicle within which the ghost is not drawn: it would only tint
    /// the car it overlaps, at the price of blending a second one. It shows again a metre
    /// further out.
    float hideWithin = 4;

    /// The best-times key of this run; empty: no ghost.
    std::string recordKey;
    /// The ghost's look for each vehicle, entry id - 1; each built with makeSeeThrough.
    std::vector<engine::Template> looks;

    /// The ghost vehicle while it is on the track (drawn or not), else nullptr.
    engine::GameObject* vehicle() const;
    /// Whether it is drawn now.
    bool drawn() const { return drawn_; }
    /// The run it replays, when there is a ghost to show.
    const GhostRun* run() const { return run_ ? &*run_ : nullptr; }

    /// Turns a vehicle's look into a ghost's while it is being built, before its hooks run:
    /// every renderer draws see-through, every other component (lights, sounds, smoke) is off.
    static void makeSeeThrough(engine::GameObject& root);

  protected:
    void onStart() override;
    void onFixedUpdate() override;

  private:
    void draw(bool on);
    void keepClearOfThePlayer();

    std::optional<GhostRun> run_;
    engine::GameObject* ghost_ = nullptr;
    std::vector<engine::MeshRenderer*> renderers_;
    bool drawn_ = true;
    size_t step_ = 0;
    bool started_ = false;
};
