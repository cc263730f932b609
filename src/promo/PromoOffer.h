// What a promotion button does, shared by the stand-alone promotion button and the main menu:
// draw a game not opened yet, show its picture, and open it.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/widgets.h"
#include "promo/PromoDataSrialized.h"

namespace promo {

/// Up to 4 × N uniform draws (with repeats) from the N entries of `list` for one not opened
/// yet; none when the list is empty or every draw lands on an opened one.
std::optional<PromoDataSerializeableScript> draw(const PromoDataSrialized& list);

/// Shows `button` with picture Id - 1 of `pictures` for the drawn promotion, or hides it when
/// there is none (or no picture for it).
void show(engine::ui::Button* button, const std::vector<engine::ui::Picture>& pictures,
          const std::optional<PromoDataSerializeableScript>& offered);

/// Marks every entry of the live list with `offered`'s Id as opened, saves the list, and opens
/// the game's page. Nothing without a promotion-list owner.
void open(const PromoDataSerializeableScript& offered);

}  // namespace promo
