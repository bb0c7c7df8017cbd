// SPDX-License-Identifier: MIT
// Keeps a Layer II joint stereo stream joint stereo in every frame: libtwolame codes a frame
// that needs no intensity stereo as plain stereo (mode 0 in its header). Such a frame is
// rewritten here as joint stereo with the bound at subband 16 (mode_extension 3): the subbands
// below it keep their codes bit for bit; from the bound up the two channels' samples are
// decoded, summed to (L + R) / 2 and coded once with the larger of the two allocations, with one
// scale factor per channel (scfsi 2) that keeps the channel's energy. Where the frame's bits do
// not suffice, the intensity subbands' allocations step down from the top until they do.
#ifndef QB_ENC_LAYER2_JOINT_H
#define QB_ENC_LAYER2_JOINT_H

#include <cstdint>

namespace qb_enc {

// Rewrites the frame in place when it is plain stereo; returns its length (unchanged), or
// MPA_ENC_ERR_INTERNAL when the frame does not parse (its own CRC, when it has one, must hold).
int32_t keepJointStereo(uint8_t* frame, int32_t bytes, int32_t frequency);

} // namespace qb_enc

#endif // QB_ENC_LAYER2_JOINT_H
