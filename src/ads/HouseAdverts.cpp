/*
 * Builds the game's advert texts as one value and hands it to the house network's installer.
 * Nothing is kept here: the texts are literals assembled on each call.
 */
#include "ads/HouseAdverts.h"

engine::ads::HouseCreatives HouseAdverts::creatives() {
    // C++20 designated initialisers must follow the declaration order of the struct's members, so
    // fullScreen stays ahead of banners.
    return {
        .fullScreen =
            {
                {"VARNOK", "New tracks in the sky: race them today", "car", 0xf77f00},
                {"Try the police car", "Lights, siren and the fastest engine in the garage", "car",
                 0x2d6cdf},
                {"Beat the clock", "Timed missions: three stars are waiting on every level", "star",
                 0xfcbf49},
                {"Free drive", "No clock, no checkpoints: just you and the sky tracks", "gamepad",
                 0x7bd389},
            },
        .banners =
            {
                "Varnok: new tracks in the sky",
                "Try the police car",
                "Three stars on every level?",
            },
    };
}

// The headless flag goes through unchanged; both modes get the same texts.
void HouseAdverts::install(bool headless) {
    engine::ads::installHouseAds(headless, creatives());
}
