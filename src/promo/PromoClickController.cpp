/*
 * Holds one drawn offer at a time: showing the component draws it, and a press opens it before
 * drawing again, so the next draw sees it marked.
 */
#include "promo/PromoClickController.h"

#include "promo/PromoDataController.h"
#include "promo/PromoOffer.h"

void PromoClickController::onShow() {
    refreshPromoData();
}

void PromoClickController::refreshPromoData() {
    promo.reset();
    if (PromoDataController::Instance)
        promo = promo::draw(PromoDataController::Instance->playerData);
    promo::show(promoImage, promoSpriteList, promo);
}

void PromoClickController::PromoteGame() {
    if (!promo) return;
    promo::open(*promo);
    refreshPromoData();
}
