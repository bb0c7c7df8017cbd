// SPDX-License-Identifier: MIT
// Results of our internal functions that can fail: 0 for success, as everywhere in this tree.
// The host-facing entry points answer with qb_config_mpa.h's MPA_RESULT_* and MPA_DIALOG_*, the
// companion libraries with the codes their protocols fix.
#pragma once

#include <cstdint>

namespace qb {

inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultFailed = 1;

// Why reading or replacing a file failed, for the code that must tell a failure from an empty
// file; every one is a failure (not kResultOk), and the host-facing entries still answer 0 or 1.
inline constexpr int32_t kResultReadError = 2;   // read() failed: never the end of the file
inline constexpr int32_t kResultNoMemory = 3;    // an allocation failed while holding the file
inline constexpr int32_t kResultTooLarge = 4;    // the file or a line is larger than can be held
inline constexpr int32_t kResultNotWritable = 5; // the file may not be written (read-only)
inline constexpr int32_t kResultLocked = 6;      // another writer held the file's lock too long

} // namespace qb
