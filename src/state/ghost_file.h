// The bytes of a ghost file. A ghost of a minute is some three thousand poses; kept as they
// come (seven numbers each) it would take 80 KB, so each number is predicted from the two
// before it (the vehicle keeps its speed and turn from one step to the next), and only what the
// prediction misses is written, in an adaptive Rice code: a step that goes as predicted costs a
// bit per number.
//
//   "VGHO", version 1
//   key (length byte and text), vehicle, step (ms), time (ms), splits (count, then each as the
//   time since the one before), sample count           all counts and times as LEB128
//   the samples' bit stream (its length in bytes, then the bytes)
//   FNV-1a of every byte before it, 4 bytes little-endian
//
// In the bit stream, numbers go sample by sample, seven per sample (x, y, z, then the
// quaternion's x, y, z, w). Each is coded as the difference from its prediction: zero for the
// first sample, the sample before for the second, and 2a - b (a the sample before, b the one
// before that) after. The difference, zig-zagged to a non-negative number z, is written as
// z >> k in unary (that many ones, then a zero) and the k low bits of z; a quotient of 24 or more
// writes 24 ones, six bits giving the bit width n - 1 of z, and z in n bits. k follows each
// channel's running mean: the smallest k with count << k >= sum, over the last 32 or so numbers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/result.h"
#include "state/GhostRun.h"

/// Half an hour of 20 ms steps: longer runs keep no ghost.
inline constexpr size_t kMaxGhostSamples = 90000;

std::vector<uint8_t> encodeGhost(const GhostRun& run);
/// Fails cleanly on any bytes that encodeGhost did not write: a wrong mark or checksum, a cut,
/// counts past the limits, numbers that leave their range.
engine::Result<GhostRun> decodeGhost(std::span<const uint8_t> bytes);
