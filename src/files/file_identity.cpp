// SPDX-License-Identifier: MIT
// Whether two names reach one file, the same on every system: by the identity that fileFacts
// gives (device and inode, or volume and file index), never by the spelling of the paths.
#include "file_save.h"
#include "qb_result.h"

namespace qb::files {

int32_t sameFile(const char* a, const char* b)
{
    FileFacts first;
    FileFacts second;
    return fileFacts(a, &first) == kResultOk && fileFacts(b, &second) == kResultOk &&
                   first.device == second.device && first.inode == second.inode
               ? 1
               : 0;
}

} // namespace qb::files
