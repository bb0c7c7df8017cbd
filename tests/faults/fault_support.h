// SPDX-License-Identifier: MIT
// Shared pieces of the fault tests: a record filled with a pattern, so that any byte the module
// writes shows, and RAII guards for the process-wide limits a test lowers.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>

#include "qb_config_mpa.h"

constexpr unsigned char kRecordPattern = 0xA5;

inline std::unique_ptr<MPASettings> patternedRecord()
{
    auto s = std::make_unique<MPASettings>();
    std::memset(s.get(), kRecordPattern, sizeof *s);
    return s;
}

inline QByteArray recordBytes(const MPASettings& s)
{
    return QByteArray(reinterpret_cast<const char*>(&s), int(sizeof s));
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Lowers the file size limit of the whole process (as "ulimit -f" does for a shell) and ignores
// SIGXFSZ, so that a write past the limit fails with EFBIG instead of ending the process; both
// are restored when the guard goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ok_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool isActive() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};
