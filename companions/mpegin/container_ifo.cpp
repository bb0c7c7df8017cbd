// SPDX-License-Identifier: MIT
// DVD-Video information files: a title set's VTS_nn_0.IFO or the video manager's VIDEO_TS.IFO
// lead to the first VOB of the title set beside them, read as a program stream.
#include <cctype>
#include <cstring>
#include <string>

#include "containers.h"

namespace qb::mpegin {

namespace {

// The identifier at the start of the file: "DVDVIDEO-VTS" (title set information) or
// "DVDVIDEO-VMG" (video manager information).
constexpr char kVtsIdentifier[] = "DVDVIDEO-VTS";
constexpr char kVmgIdentifier[] = "DVDVIDEO-VMG";
constexpr size_t kIdentifierBytes = 12;
// MPEG audio streams of DVD-Video: stream ids 0xC0..0xC7 (audio streams 0 to 7).
constexpr int kDvdMpegAudioFirst = 0xC0;
constexpr int kDvdMpegAudioLast = 0xC7;

bool hasLowerLetters(const std::string& s)
{
    for (char c : s)
        if (std::islower(static_cast<unsigned char>(c)))
            return true;
    return false;
}

std::string lowered(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// VTS_nn_1.VOB for VTS_nn_0.IFO, VTS_01_1.VOB for the video manager or a renamed file.
std::string firstVobName(const std::string& ifoName, bool titleSet)
{
    std::string up = ifoName;
    for (char& c : up)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (titleSet && up.size() == 12 && up.compare(0, 4, "VTS_") == 0 && std::isdigit(up[4]) &&
        std::isdigit(up[5]) && up.compare(6, 6, "_0.IFO") == 0)
        return up.substr(0, 7) + "1.VOB";
    return "VTS_01_1.VOB";
}

} // namespace

bool parseDvdIfo(ParseContext& ctx, Probe& probe)
{
    probe.container = kContainerDvdIfo;
    char id[kIdentifierBytes];
    if (!ctx.source.readAt(0, id, sizeof id))
        return false;
    const bool titleSet = std::memcmp(id, kVtsIdentifier, kIdentifierBytes) == 0;
    if (!titleSet && std::memcmp(id, kVmgIdentifier, kIdentifierBytes) != 0)
        return false;
    probe.recognised = true;

    const std::string path = ctx.path;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string vob = firstVobName(name, titleSet);
    // The VOB is looked for in the case of the information file's name first.
    const std::string names[] = {hasLowerLetters(name) ? lowered(vob) : vob,
                                 hasLowerLetters(name) ? vob : lowered(vob)};
    for (const std::string& candidate : names) {
        FileSource source(ctx.budget);
        if (!source.open((dir + candidate).c_str()))
            continue;
        Probe ps;
        if (!scanProgramStream(source, kDvdMpegAudioFirst, kDvdMpegAudioLast, ps))
            return false;
        ps.container = kContainerDvdIfo;
        ps.recognised = true;
        probe = ps;
        return true;
    }
    return false;
}

} // namespace qb::mpegin
