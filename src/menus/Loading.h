// The loading pop-up: its bar follows the progress of the scene loading in the background.
#pragma once

#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class Loading : public engine::Component {
  public:
    /// The bar, an image with a fill.
    engine::ui::Image* fillBar = nullptr;
    /// Not used.
    float value = 0;

    /// Sets the bar's fill, 0 to 1.
    void OnValueUpdate(float value);

  protected:
    void onShow() override;
    void onUpdate() override;
};
