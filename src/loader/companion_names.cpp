// SPDX-License-Identifier: MIT
#include "companion_names.h"

const wchar_t* const encoderLibraryCandidates[] = {L"qb_enc_mpa", L"qb_mpgaout", nullptr};
const wchar_t* const streamInfoLibraryCandidates[] = {L"qb_mfimport", L"qb_mpegin", nullptr};
