// Costs of the save-file format: writing and reading a progress record with N cars (the game
// has 5; larger N shows how the cost grows), and mapping it back through MemberReader.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/nrbf/member_reader.h"
#include "platform/nrbf/nrbf.h"

namespace {

namespace nrbf = engine::nrbf;

constexpr const char* kLibrary = "Varnok, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Builds the object graph from the leaves up: cars, stars and environments first, then the root
// that holds their lists. Only the car list depends on the argument; the 15 stars and 3
// environments stay fixed, so any growth in cost between two sizes comes from the cars.
nrbf::Value record(int cars) {
    nrbf::TypeInfo carType = nrbf::TypeInfo::ofClass("PlayerCar", kLibrary);
    nrbf::TypeInfo envType = nrbf::TypeInfo::ofClass("PlayerEnvironment", kLibrary);
    std::vector<nrbf::Value> carItems, stars, envs;
    for (int i = 1; i <= cars; ++i) {
        nrbf::ClassRef c = nrbf::makeObject("PlayerCar", kLibrary);
        c->add("ID", i)
            .add("UnlockPrice", i * 1000)
            .add("UpgradePrice", 250)
            .add("UpgradeLevel", 0);
        // The f suffixes matter: BM_NrbfReadAndMap reads Speed back with single, while ID is added
        // as an int and read with int32.
        c->add("Speed", 100.0f).add("Acceleration", 2.0f).add("Control", 0.5f).add("N2O", 1.0f);
        // Car 1 is unlocked and every later one is locked; the environments below follow the same
        // pattern.
        c->add("isLocked", i > 1).add("isFullyUpgraded", false);
        carItems.push_back(c);
    }
    // The values cycle 0, 1, 2, 3 and end on 2 at the fifteenth. They are built as int32_t to
    // agree with the Int32 element type given to makeList.
    for (int i = 0; i < 15; ++i) stars.push_back(int32_t{i % 4});
    for (int i = 1; i <= 3; ++i) {
        nrbf::ClassRef e = nrbf::makeObject("PlayerEnvironment", kLibrary);
        e->add("ID", i).add("UnlockPrice", i * 5000).add("isLocked", i > 1);
        envs.push_back(e);
    }
    nrbf::ClassRef root = nrbf::makeObject("PlayerDataSerializeable", kLibrary);
    root->add("PlayerGold", 100).add("PlayerCash", 100).add("Rank", 1).add("xpoints", 0);
    root->add("CarsList", nrbf::makeList(carType, carItems));
    root->add("StarsList", nrbf::makeList(nrbf::TypeInfo::of(nrbf::PrimitiveType::Int32), stars));
    root->add("envioronmentList", nrbf::makeList(envType, envs));
    for (const char* name : {"CurrentSelectedVehicle", "CurrentMode", "CurrentEnvironment"})
        root->add(name, 1);
    root->add("SelectedControl", 0).add("isSoundOn", true).add("isPromoClicked", false);
    root->add("currentSelectLevel", 1).add("isRateUSDone", false).add("isNotFirstTime", false);
    root->add("LastUnlockedLevel", 1).add("BestTime", 500000.0f);
    return root;
}

void BM_NrbfWrite(benchmark::State& state) {
    // The graph is built once, before timing, so the loop measures encoding alone.
    nrbf::Value root = record(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto out = nrbf::write(root);
        // The same graph is written each time, so the size kept from the last pass can stand for
        // all of them when the byte total is worked out.
        bytes = out->size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NrbfWrite)->Arg(5)->Arg(1000);

void BM_NrbfRead(benchmark::State& state) {
    // Encoding is done before the loop, and each pass then decodes this same buffer.
    std::vector<uint8_t> bytes = *nrbf::write(record(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(nrbf::read(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfRead)->Arg(5)->Arg(1000);

// Read plus the field-by-field mapping a loader does.
void BM_NrbfReadAndMap(benchmark::State& state) {
    std::vector<uint8_t> bytes = *nrbf::write(record(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Decoding is repeated inside the loop, so the cost of mapping is roughly this time minus
        // that of BM_NrbfRead at the same N.
        auto root = nrbf::read(bytes);
        nrbf::MemberReader r(*root, "PlayerDataSerializeable");
        float sum = 0;
        // Two fields per car feed the sum, which keeps the reads from being optimised away. With 5
        // cars it comes to 5 * 100 + (1 + 2 + 3 + 4 + 5) = 515.
        for (nrbf::MemberReader c : r.objectList("CarsList", "PlayerCar"))
            sum += c.single("Speed") + static_cast<float>(c.int32("ID"));
        benchmark::DoNotOptimize(sum);
        // The star list has 15 entries at either size, so it adds a constant part to the time.
        benchmark::DoNotOptimize(r.int32List("StarsList"));
    }
}
BENCHMARK(BM_NrbfReadAndMap)->Arg(5)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
