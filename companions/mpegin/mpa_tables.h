// SPDX-License-Identifier: MIT
// Value tables of the MPEG audio frame header.
#ifndef QB_MPEGIN_MPA_TABLES_H
#define QB_MPEGIN_MPA_TABLES_H

namespace qb::mpegin {

// Bit rate in kbit/s for [ID][layer - 1][bitrate_index]; 0 marks free format (index 0) and the
// forbidden index 15. ID 1 is ISO/IEC 11172-3 (Table 2.4.2.3, bitrate_index), ID 0 the lower
// sampling frequencies of ISO/IEC 13818-3 (Table 2.4.2.3, bitrate_index for ID = '0'). Layers I
// and II come from the shared table of mpa_bitrates.h, Layer III from this library's own.
int bitrateKbps(int id, int layer, int bitrateIndex);

// Sampling frequency in Hz for [ID][sampling_frequency]; 0 marks the reserved code 3.
// ISO/IEC 11172-3 2.4.2.3 (sampling_frequency), ISO/IEC 13818-3 2.4.2.3.
extern const int kSamplingFrequencyHz[2][4];

} // namespace qb::mpegin

#endif
