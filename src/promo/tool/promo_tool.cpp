// promo_tool write promo FILE [LIBRARY]   writes the sample promotion list, its classes in
//                                         LIBRARY (default the game's own)
//
// tools/dotnet-check/run compares these files with the ones .NET's formatter writes.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/nrbf/nrbf.h"
#include "promo/tool/promo_samples.h"
#include "state/save_file.h"

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "write") {
        std::fprintf(stderr, "usage: promo_tool write promo FILE [LIBRARY]\n");
        return 2;
    }
    std::string library = argc >= 5 ? argv[4] : std::string(kSaveLibrary);
    engine::nrbf::Value sample = promo_samples::graph(argv[2], library);
    if (sample.isNull()) {
        std::fprintf(stderr, "promo_tool: no sample called %s\n", argv[2]);
        return 2;
    }
    engine::Result<std::vector<uint8_t>> bytes = engine::nrbf::write(sample);
    if (!bytes) {
        std::fprintf(stderr, "promo_tool: %s\n", bytes.error().c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    return out ? 0 : 1;
}
