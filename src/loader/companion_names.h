// SPDX-License-Identifier: MIT
// Candidate base names of the companion libraries, null-terminated, in the order they are tried.
#pragma once

extern const wchar_t* const kEncoderLibraryCandidates[];
extern const wchar_t* const kStreamInfoLibraryCandidates[];
