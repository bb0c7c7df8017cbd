// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "qb_config_mpa.h"

// Writes the information item of code into buffer, without a terminating zero: 1 the module
// name, 2 the integer 0, 3 the integer 1, 4 the version, 5 the platform. Returns MPA_RESULT_OK, or
// MPA_RESULT_FAILED for a null buffer or an unknown code (nothing written).
int32_t MPAConfigInfo(int32_t code, void* buffer);
