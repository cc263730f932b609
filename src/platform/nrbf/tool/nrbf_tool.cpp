// nrbf_tool json FILE      the record in FILE as one line of JSON
// nrbf_tool records FILE   FILE's records, one per line with byte offsets
//
// The sample records tools/dotnet-check compares come from the game's own tools: save_tool for
// the progress record, promo_tool for the promotion list.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/nrbf/dump.h"
#include "platform/nrbf/nrbf.h"

namespace nrbf = engine::nrbf;

namespace {

bool load(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: nrbf_tool json FILE | records FILE\n");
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
    return usage();
}
