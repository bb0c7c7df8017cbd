// SPDX-License-Identifier: MIT
// Shared pieces of the fault tests: a record filled with a pattern, so that any byte the module
// writes shows, and RAII guards for the process-wide limits a test lowers.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The path of a program of the build: mpa-config.
inline QString buildProgram(const char* name)
{
    return QString::fromLocal8Bit(qgetenv("QB_BUILD_DIR")) + "/bin/" + QLatin1String(name);
}

// Whether an outside tool is on the PATH.
inline bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

struct ProcessResult
{
    int exitCode = -1;
    QByteArray output; // stdout and stderr together
};

// Runs program with args to its end (at most timeoutMs); exitCode -1 when it did not end by
// itself.
inline ProcessResult runProgram(const QString& program, const QStringList& args,
                                int timeoutMs = 120000, const QString& stdinFile = QString())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!stdinFile.isEmpty())
        p.setStandardInputFile(stdinFile);
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.output = p.readAll();
        return r;
    }
    r.output = p.readAll();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Runs body in a child process of the test and gives its result (0..125), or -1 when the child
// died. The child has the test's memory, the loaded module included, and may lower its limits or
// drop its privileges without touching the test.
inline int inChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Drops the calling (child) process to uid with the primary group gid and, besides it, the
// group extra (when not -1); false when not allowed.
inline bool becomeUser(uid_t uid, gid_t gid, gid_t extra = gid_t(-1))
{
    const gid_t groups[] = {gid, extra};
    return setgroups(extra == gid_t(-1) ? 1 : 2, groups) == 0 && setresgid(gid, gid, gid) == 0 &&
           setresuid(uid, uid, uid) == 0;
}

inline struct stat statOf(const QString& path)
{
    struct stat info;
    std::memset(&info, 0, sizeof info);
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}
