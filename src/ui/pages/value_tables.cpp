// SPDX-License-Identifier: MIT
// The value tables are header-only; this unit keeps the pages library non-empty and checks the
// tables' shape once.
#include "value_tables.h"

// Every rate of the shared table fits a row text of three digits.
static_assert(qb::mpa::kBitratesKbps[0][0][kBitrateRows - 1] < 1000);
