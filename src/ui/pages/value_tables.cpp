// SPDX-License-Identifier: MIT
// The value tables are header-only; this unit keeps the pages library non-empty and checks the
// tables' shape once.
#include "value_tables.h"

static_assert(sizeof(bitrateRowsMpeg1Layer1) / sizeof(bitrateRowsMpeg1Layer1[0]) == BitrateRows + 1);
static_assert(sizeof(bitrateRowsMpeg1Layer2) / sizeof(bitrateRowsMpeg1Layer2[0]) == BitrateRows + 1);
static_assert(sizeof(bitrateRowsLsfLayer1) / sizeof(bitrateRowsLsfLayer1[0]) == BitrateRows + 1);
static_assert(sizeof(bitrateRowsLsfLayer2) / sizeof(bitrateRowsLsfLayer2[0]) == BitrateRows + 1);
