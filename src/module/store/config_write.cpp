// SPDX-License-Identifier: MIT
// The writer: formats the list and hands it to qb::files::replaceFile, which replaces the file
// atomically (a temporary file beside it, renamed over it once complete, the old file untouched
// on any failure) and gives the new file the old one's owner, group, mode, ACL and attributes.
// Lines end as the system's text files do (qb::files::textLineEnd).
#include "config_line.h"

#include <cstdio>
#include <cstdlib>

#include "config_node.h"
#include "file_save.h"
#include "qb_result.h"

namespace {

// Writes every line; false when any write failed. A field is never read past its room, even
// when something wrote through a found value without a terminating zero.
bool writeLines(std::FILE* out, const ConfigLine* lines, int32_t aligned)
{
    char* scratch = nullptr;
    std::size_t scratchRoom = 0;
    const char* const lineEnd = qb::files::textLineEnd();
    bool ok = true;
    for (const ConfigLine* line = lines; ok && line; line = line->next) {
        int result = 0;
        const char* text = nullptr;
        std::size_t length = 0;
        const int asRead = cfgLineAsRead(line, &scratch, &scratchRoom, &text, &length);
        if (asRead < 0) {
            ok = false;
            break;
        }
        if (asRead) {
            // Every section header keeps an empty line before it.
            if (line->kind == kCfgSectionLine)
                result = std::fputs(lineEnd, out) == EOF ? -1 : 0;
            if (result >= 0 && std::fwrite(text, 1, length, out) != length)
                result = -1;
        } else {
            switch (line->kind) {
            case kCfgSectionLine:
                result = std::fputs(lineEnd, out) == EOF ? -1 : 0;
                if (result >= 0)
                    result = std::fprintf(out, "[%.511s]", line->name);
                if (result >= 0 && line->comment[0])
                    result = std::fprintf(out, " #%.511s", line->comment);
                break;
            case kCfgKeyLine:
                result = std::fprintf(out, aligned ? "%-31.511s = %.511s" : "%.511s=%.511s",
                                      line->name, line->value);
                if (result >= 0 && line->comment[0])
                    result = std::fprintf(out, " #%.511s", line->comment);
                break;
            default:
                result = std::fprintf(out, "%.511s", line->name);
                break;
            }
        }
        if (result < 0 || std::fputs(lineEnd, out) == EOF)
            ok = false;
    }
    std::free(scratch);
    return ok;
}

struct WriteJob
{
    const ConfigLine* lines;
    int32_t aligned;
};

bool writeJob(std::FILE* out, void* context)
{
    const auto* job = static_cast<const WriteJob*>(context);
    return writeLines(out, job->lines, job->aligned);
}

} // namespace

int32_t cfgWriteFile(ConfigLine* lines, const char* path, int32_t aligned)
{
    WriteJob job{lines, aligned};
    const bool written = lines && qb::files::replaceFile(path, writeJob, &job) == qb::kResultOk;
    cfgFreeLines(lines);
    return written ? 0 : 1;
}
