// SPDX-License-Identifier: MIT
// The output of an encode, written so that no partial file is ever left under the final name:
// the stream goes to a temporary file beside it (qb::files' PendingFile), which is renamed at the
// end and removed on failure, and on SIGINT, SIGTERM, SIGHUP or SIGPIPE (on Windows it is marked
// for deletion until the rename, so Ctrl-C or any other end of the process removes it). "-"
// writes to standard output instead, in binary mode.
// An existing file is replaced as a settings save replaces one (qb::files): a link is followed,
// a file that may not be written (mode 0444) is refused, and the new file keeps the old one's
// mode, owner and group where allowed, ACL and user.* attributes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "file_save.h"

class OutputFile
{
public:
    // Outputs that may be open at once (a batch's files in parallel).
    static constexpr int kMaxOpen = qb::files::kMaxPendingFilesOnSignals;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file unless commit() succeeded.
    ~OutputFile();

    bool open(const std::string& path, std::string& error);
    bool write(const uint8_t* data, std::size_t size, std::string& error);
    // Flushes the data to the disk and renames the temporary file to the final name.
    bool commit(std::string& error);
    uint64_t bytesWritten() const { return written_; }
    // Removes the temporary file (nothing for standard output).
    void abandon();

private:
    std::string path_; // empty when no temporary file is open
    qb::files::PendingFile pending_{{-1, "", 0, {}}, -1, ""};
    bool toStdout_ = false;
    uint64_t written_ = 0;
};
