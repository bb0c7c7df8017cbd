// SPDX-License-Identifier: MIT
// Load and save of a settings file: the module's MPAConfigLoad and MPAConfigSave against
// QSettings (IniFormat) reading the same eleven keys and writing them back, and against the
// floors: reading the file's bytes, and an atomic save (temporary file, one fsync, rename).
//
//   qb_bench_store time MODULE DIR TEMPLATE ROUNDS CALLS
//       Times the six operations side by side in DIR (interleaved: the order rotates from round
//       to round) and prints one JSON object with the per-round mean of one call, in µs.
//   qb_bench_store once MODULE FILE (load|save|qload|qsave|fload|fsave)
//       One operation, for strace (system calls), for the comparison of what is kept, and for
//       the peak memory of large files (bench_big_store.py); exit 3 when load or save answered 1.
//   qb_bench_store count MODULE DIR TEMPLATE OP N
//       N calls of one operation in countedLoop, for callgrind's instruction counts.
//
// Loads and saves cycle through kCopies copies of the template, so that QSettings' cache of
// parsed files (keyed by path, kept while the file is unchanged) cannot answer from memory; every
// side reads and writes the same copies.
#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "module.h"
#include "qb_config_mpa.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCopies = 64;

const char* const kKeys[11] = {"audio_type",       "audio_frequency", "audio_mode", "audio_layer",
                               "psych_model",      "audio_bitrate",   "emphasis",   "extension",
                               "error_protection", "copyright",       "original"};

MPAConfigLoadFn g_load;
MPAConfigSaveFn g_save;
MPASettings g_settings;
int g_sink;

bool openModule(const char* path)
{
    // The module stays loaded until the process ends.
    static Module module;
    std::string error;
    if (!openModule(path, module, error)) {
        std::fprintf(stderr, "qb_bench_store: %s\n", error.c_str());
        return false;
    }
    g_load = module.load;
    g_save = module.save;
    return true;
}

void opLoad(const std::string& path)
{
    g_sink += g_load(&g_settings, path.c_str());
}

void opSave(const std::string& path, int v)
{
    g_settings.audio_bitrate = 1 + v % 14;
    g_settings.copyright = v & 1;
    g_sink += g_save(&g_settings, path.c_str());
}

void opQLoad(const std::string& path)
{
    QSettings q(QString::fromStdString(path), QSettings::IniFormat);
    q.beginGroup(QStringLiteral("MPA Settings"));
    for (const char* k : kKeys)
        g_sink += q.value(QLatin1String(k)).toInt();
}

void opQSave(const std::string& path, int v)
{
    QSettings q(QString::fromStdString(path), QSettings::IniFormat);
    q.beginGroup(QStringLiteral("MPA Settings"));
    const int32_t* fields[11] = {
        &g_settings.audio_type,  &g_settings.audio_frequency, &g_settings.audio_mode,
        &g_settings.audio_layer, &g_settings.psych_model,     &g_settings.audio_bitrate,
        &g_settings.emphasis,    &g_settings.extension,       &g_settings.error_protection,
        &g_settings.copyright,   &g_settings.original};
    g_settings.audio_bitrate = 1 + v % 14;
    g_settings.copyright = v & 1;
    for (int i = 0; i < 11; ++i)
        q.setValue(QLatin1String(kKeys[i]), *fields[i]);
    q.endGroup();
    q.sync();
    g_sink += q.status();
}

void opFloorLoad(const std::string& path)
{
    char buf[8192];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        g_sink += int(n);
    ::close(fd);
}

// The floor of a safe save: the same number of bytes written to a temporary file beside the
// target, one fsync, one rename over the target.
void opFloorSave(const std::string& path, const QByteArray& bytes)
{
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    g_sink += int(::write(fd, bytes.constData(), size_t(bytes.size())));
    ::fsync(fd);
    ::close(fd);
    ::rename(tmp.c_str(), path.c_str());
}

QByteArray readAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const std::string& path, const QByteArray& bytes)
{
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

void printList(const char* name, const std::vector<double>& v, bool last = false)
{
    std::printf("\"%s\": [", name);
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("%s%.3f", i ? ", " : "", v[i]);
    std::printf("]%s", last ? "" : ", ");
}

int timeAll(const std::string& dir, const std::string& templ, int rounds, int calls)
{
    const QByteArray bytes = readAll(templ);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "qb_bench_store: cannot read %s\n", templ.c_str());
        return 1;
    }
    // Copies per side, so that each side's saves start from its own files; loads read the
    // template's copies, which no save touches.
    auto names = [&](const char* side) {
        std::vector<std::string> v;
        v.reserve(kCopies);
        for (int i = 0; i < kCopies; ++i)
            v.push_back(dir + "/" + side + std::to_string(i) + ".cfg");
        return v;
    };
    const std::vector<std::string> loadFiles = names("load"), ourSave = names("save_ours"),
                                   qSave = names("save_qsettings"), fSave = names("save_floor");
    for (int i = 0; i < kCopies; ++i)
        for (const auto* v : {&loadFiles, &ourSave, &qSave, &fSave})
            writeAll((*v)[size_t(i)], bytes);
    std::memset(&g_settings, 0, sizeof g_settings);
    g_load(&g_settings, loadFiles[0].c_str());

    int counter = 0;
    auto timed = [&](const std::function<void(int)>& op) {
        const auto t0 = Clock::now();
        for (int i = 0; i < calls; ++i)
            op(counter++);
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / calls;
    };
    const std::vector<std::function<void(int)>> ops = {
        [&](int i) { opLoad(loadFiles[size_t(i % kCopies)]); },
        [&](int i) { opQLoad(loadFiles[size_t(i % kCopies)]); },
        [&](int i) { opFloorLoad(loadFiles[size_t(i % kCopies)]); },
        [&](int i) { opSave(ourSave[size_t(i % kCopies)], i); },
        [&](int i) { opQSave(qSave[size_t(i % kCopies)], i); },
        [&](int i) { opFloorSave(fSave[size_t(i % kCopies)], bytes); },
    };
    std::vector<std::vector<double>> results(ops.size());
    for (auto& op : ops) // warm-up round, not kept
        timed(op);
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < ops.size(); ++k) {
            const size_t which = (k + size_t(r)) % ops.size();
            results[which].push_back(timed(ops[which]));
        }
    std::printf("{\"dir\": \"%s\", \"calls\": %d, ", dir.c_str(), calls);
    printList("load_ours_us", results[0]);
    printList("load_qsettings_us", results[1]);
    printList("load_floor_us", results[2]);
    printList("save_ours_us", results[3]);
    printList("save_qsettings_us", results[4]);
    printList("save_floor_us", results[5], true);
    std::printf("}\n");
    return 0;
}

// The loop that callgrind counts (--toggle-collect=*countedLoop*): n calls of one operation.
__attribute__((noinline)) void countedLoop(const std::function<void(int)>& op, int n)
{
    for (int i = 0; i < n; ++i)
        op(i);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::strcmp(argv[1], "count") == 0) {
        // count MODULE DIR TEMPLATE OP N: N calls of OP over copies of TEMPLATE in DIR.
        if (!openModule(argv[2]))
            return 1;
        const std::string dir = argv[3];
        const QByteArray bytes = readAll(argv[4]);
        const std::string op = argv[5];
        const int n = std::atoi(argv[6]);
        std::vector<std::string> files;
        for (int i = 0; i < kCopies; ++i) {
            files.push_back(dir + "/count" + std::to_string(i) + ".cfg");
            writeAll(files.back(), bytes);
        }
        std::memset(&g_settings, 0, sizeof g_settings);
        g_load(&g_settings, files[0].c_str());
        std::function<void(int)> f;
        if (op == "load")
            f = [&](int i) { opLoad(files[size_t(i % kCopies)]); };
        else if (op == "qload")
            f = [&](int i) { opQLoad(files[size_t(i % kCopies)]); };
        else if (op == "fload")
            f = [&](int i) { opFloorLoad(files[size_t(i % kCopies)]); };
        else if (op == "save")
            f = [&](int i) { opSave(files[size_t(i % kCopies)], i); };
        else if (op == "qsave")
            f = [&](int i) { opQSave(files[size_t(i % kCopies)], i); };
        else if (op == "fsave")
            f = [&](int i) { opFloorSave(files[size_t(i % kCopies)], bytes); };
        else
            return 2;
        f(0); // first call outside the count: lazy binding, first-use caches
        countedLoop(f, n);
        return 0;
    }
    if (argc >= 7 && std::strcmp(argv[1], "time") == 0) {
        if (!openModule(argv[2]))
            return 1;
        return timeAll(argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
    }
    if (argc == 5 && std::strcmp(argv[1], "once") == 0) {
        if (!openModule(argv[2]))
            return 1;
        const std::string path = argv[3];
        const std::string op = argv[4];
        std::memset(&g_settings, 0, sizeof g_settings);
        g_settings.audio_type = 4;
        g_settings.audio_frequency = 48000;
        g_settings.audio_mode = 3;
        g_settings.audio_layer = 2;
        g_settings.psych_model = 2;
        g_settings.original = 1;
        if (op == "load")
            opLoad(path);
        else if (op == "save")
            opSave(path, 7);
        else if (op == "qload")
            opQLoad(path);
        else if (op == "qsave")
            opQSave(path, 7);
        else if (op == "fload")
            opFloorLoad(path);
        else if (op == "fsave")
            opFloorSave(path, readAll(path));
        else
            return 2;
        // The module's load and save answer 0 on success; their sum says whether one failed.
        return (op == "load" || op == "save") && g_sink != 0 ? 3 : 0;
    }
    std::fprintf(stderr, "usage: qb_bench_store time MODULE DIR TEMPLATE ROUNDS CALLS\n"
                         "       qb_bench_store once MODULE FILE OP\n");
    return 2;
}
