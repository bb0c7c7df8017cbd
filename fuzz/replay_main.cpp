// SPDX-License-Identifier: MIT
// Replays inputs through a fuzz target without libFuzzer, so that the seeds and every input a
// finding left behind (fuzz/regressions/<target>/) run in the ordinary and the sanitizer test
// builds, with any compiler:
//   <replayer> FILE_OR_FOLDER...
// Each target checks its own properties and aborts on a violation; the replayer prints how many
// inputs ran.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool runFile(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "replay: cannot open %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat st
        {
        };
        if (stat(argv[i], &st) != 0) {
            std::fprintf(stderr, "replay: no such file or folder %s\n", argv[i]);
            return 1;
        }
        if (!S_ISDIR(st.st_mode)) {
            count += runFile(argv[i]) ? 1 : 0;
            continue;
        }
        std::vector<std::string> names;
        if (DIR* d = opendir(argv[i])) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(std::string(argv[i]) + "/" + e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names)
            count += runFile(n) ? 1 : 0;
    }
    std::printf("replayed %d inputs\n", count);
    return count > 0 ? 0 : 1;
}
