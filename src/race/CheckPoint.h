// One checkpoint of a level's chain. Touching the armed one arms the next; the last is the
// finish.
#pragma once

#include "platform/core/scene.h"

class CheckPoint : public engine::Component {
  public:
    /// The following checkpoint; on the finish, an object shown on finishing.
    engine::GameObject* nextPoint = nullptr;
    /// A second visual part of the following checkpoint, painted with it.
    engine::GameObject* InnerNextPoint = nullptr;
    bool isFinishPoint = false;
    bool isStartPoint = false;
    /// Aim point of the guide arrow and the reset point once this checkpoint is passed.
    engine::GameObject* target = nullptr;

    /// The trigger of a checkpoint object: its sphere collider, otherwise its box collider.
    static engine::Component* triggerOf(engine::GameObject& checkpoint);

  protected:
    void onStart() override;
    void onTriggerEnter(engine::Collider& other) override;
};

/// Level-building aid: copies a checkpoint template to a position under a parent.
class CreateCheckPoint : public engine::Component {
  public:
    engine::GameObject* parent = nullptr;
    engine::Template clone;
    engine::Transform* transformPos = nullptr;

    engine::GameObject* createObject();
};
