// nrbf_tool json FILE                   the record in FILE as one line of JSON
// nrbf_tool records FILE                FILE's records, one per line with byte offsets
// nrbf_tool write promo FILE [LIBRARY]  writes the sample promotion list, its classes in LIBRARY
//                                       (default "Varnok, Version=1.0.0.0, ..."); the progress
//                                       record's samples come from the game's save_tool
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nrbf/dump.h"
#include "platform/nrbf/nrbf.h"
#include "platform/nrbf/tool/samples.h"

namespace nrbf = engine::nrbf;

namespace {

bool load(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: nrbf_tool json FILE | records FILE | write promo FILE [LIBRARY]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    if (command == "json" || command == "records") {
        std::vector<uint8_t> bytes;
        if (!load(argv[2], bytes)) {
            std::fprintf(stderr, "nrbf_tool: cannot read %s\n", argv[2]);
            return 1;
        }
        if (command == "records") {
            std::fputs(nrbf::describeRecords(bytes).c_str(), stdout);
            return 0;
        }
        engine::Result<nrbf::Value> root = nrbf::read(bytes);
        if (!root) {
            std::fprintf(stderr, "nrbf_tool: %s: %s\n", argv[2], root.error().c_str());
            return 1;
        }
        std::printf("%s\n", nrbf::toJson(*root).c_str());
        return 0;
    }
    if (command == "write" && argc >= 4) {
        std::string library = argc >= 5 ? argv[4] : std::string(nrbf::samples::kVarnokLibrary);
        nrbf::Value sample = nrbf::samples::byName(argv[2], library);
        if (sample.isNull()) return usage();
        engine::Result<std::vector<uint8_t>> bytes = nrbf::write(sample);
        if (!bytes) {
            std::fprintf(stderr, "nrbf_tool: %s\n", bytes.error().c_str());
            return 1;
        }
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()),
                  static_cast<std::streamsize>(bytes->size()));
        return out ? 0 : 1;
    }
    return usage();
}
