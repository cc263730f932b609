// libFuzzer target for the reader (built with -DVARNOK_FUZZ=ON; see scripts/fuzz-nrbf). Beyond
// "no crash, no leak, no undefined behaviour", whatever the reader accepts must survive the
// walkers, and a graph we write must read back and write again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/nrbf/dump.h"
#include "platform/nrbf/nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace nrbf = engine::nrbf;
    std::span<const uint8_t> bytes(data, size);
    (void)nrbf::describeRecords(bytes);
    engine::Result<nrbf::Value> root = nrbf::read(bytes);
    if (!root) return 0;
    (void)nrbf::toJson(*root);
    engine::Result<std::vector<uint8_t>> out = nrbf::write(*root);
    if (!out) return 0;  // e.g. a class of an unnamed library: readable, not writable
    engine::Result<nrbf::Value> again = nrbf::read(*out);
    if (!again) std::abort();
    engine::Result<std::vector<uint8_t>> out2 = nrbf::write(*again);
    if (!out2 || *out2 != *out) std::abort();
    return 0;
}
