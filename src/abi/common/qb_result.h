// SPDX-License-Identifier: MIT
// Results of our internal functions that can fail: 0 for success, as everywhere in this tree.
// The host-facing entry points answer with qb_config_mpa.h's MPA_RESULT_* and MPA_DIALOG_*, the
// companion libraries with the codes their protocols fix.
#pragma once

#include <cstdint>

namespace qb {

inline constexpr int32_t kResultOk = 0;
inline constexpr int32_t kResultFailed = 1;

} // namespace qb
