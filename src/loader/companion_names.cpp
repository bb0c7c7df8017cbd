// SPDX-License-Identifier: MIT
#include "companion_names.h"

// Defines both candidate lists; the closing nullptr marks where a walk stops.
const wchar_t* const kEncoderLibraryCandidates[] = {L"qb_enc_mpa", L"qb_mpgaout", nullptr};
const wchar_t* const kStreamInfoLibraryCandidates[] = {L"qb_mfimport", L"qb_mpegin", nullptr};
