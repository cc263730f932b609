// What the house network's adverts say about Varnok: the full-screen adverts and the captions
// of the banner strip, handed to the network once at start-up.
#pragma once

#include "platform/ads/house_network.h"

struct HouseAdverts {
    /// Varnok's adverts, in the order they are shown.
    static engine::ads::HouseCreatives creatives();
    /// engine::ads::installHouseAds with creatives(): the game's one way to start the house
    /// network, in windowed and headless runs alike.
    static void install(bool headless);
};
