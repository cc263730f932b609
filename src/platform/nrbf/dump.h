// Text views of streams and graphs, for tools, logs and tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/nrbf/nrbf.h"

namespace engine::nrbf {

/// One line of JSON: objects as their members in order, List<T> objects as arrays of their
/// live items, arrays as arrays, floats in the shortest form that reads back the same. Safe on
/// any graph: an object met again inside itself prints as "<cycle>", and nesting past 200
/// levels as "<deep>".
std::string toJson(const Value& value);

/// The stream's records, one line each with its byte offset, indented by nesting. Stops at the
/// first error, which ends the listing.
std::string describeRecords(std::span<const uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace engine::nrbf
