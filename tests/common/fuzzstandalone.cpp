// The driver of a libFuzzer target where libFuzzer is not there (a gcc
// build): runs LLVMFuzzerTestOneInput over every file of the corpus
// folders on the command line, then over seeded mutations of them until
// -max_total_time=N seconds (10 unless given) or -runs=N inputs have
// passed. It takes the same arguments as the libFuzzer binary, so the suite
// runs either the same way; the mutations are seeded, so every run tries
// the same inputs. A target reports a broken promise by aborting.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t uSize);
extern "C" int LLVMFuzzerInitialize(int *pArgc, char ***pArgv) __attribute__((weak));

namespace {

std::vector<uint8_t> readFile(const std::string &stPath)
{
    std::ifstream in(stPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void addFolder(const std::string &stDir, std::vector<std::vector<uint8_t>> &corpus)
{
    DIR *pDir = opendir(stDir.c_str());
    if (!pDir) {
        corpus.push_back(readFile(stDir));
        return;
    }
    std::vector<std::string> names;
    while (dirent *pEntry = readdir(pDir)) {
        if (pEntry->d_name[0] != '.')
            names.push_back(stDir + "/" + pEntry->d_name);
    }
    closedir(pDir);
    std::sort(names.begin(), names.end());
    for (const std::string &st : names)
        corpus.push_back(readFile(st));
}

std::vector<uint8_t> mutate(std::vector<uint8_t> v, std::mt19937 &rng)
{
    const int iRounds = 1 + int(rng() % 6);
    for (int r = 0; r < iRounds; ++r) {
        const size_t uPos = v.empty() ? 0 : rng() % v.size();
        switch (rng() % 5) {
        case 0: // flip a bit
            if (!v.empty())
                v[uPos] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1: // a random byte
            if (!v.empty())
                v[uPos] = uint8_t(rng());
            break;
        case 2: // insert bytes
            v.insert(v.begin() + std::ptrdiff_t(uPos), 1 + rng() % 8, uint8_t(rng()));
            break;
        case 3: // erase bytes
            if (!v.empty())
                v.erase(v.begin() + std::ptrdiff_t(uPos),
                        v.begin() + std::ptrdiff_t(std::min(v.size(), uPos + 1 + rng() % 8)));
            break;
        default: // repeat a piece
            if (!v.empty()) {
                const size_t uLen = std::min<size_t>(v.size() - uPos, 1 + rng() % 16);
                std::vector<uint8_t> piece(v.begin() + std::ptrdiff_t(uPos), v.begin() + std::ptrdiff_t(uPos + uLen));
                v.insert(v.begin() + std::ptrdiff_t(rng() % (v.size() + 1)), piece.begin(), piece.end());
            }
            break;
        }
    }
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    double dSeconds = 10;
    long lRuns = -1;
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-max_total_time=", 16) == 0)
            dSeconds = std::atof(argv[i] + 16);
        else if (std::strncmp(argv[i], "-runs=", 6) == 0)
            lRuns = std::atol(argv[i] + 6);
        else if (argv[i][0] != '-')
            addFolder(argv[i], corpus);
    }
    if (corpus.empty())
        corpus.push_back({});
    for (const std::vector<uint8_t> &v : corpus)
        LLVMFuzzerTestOneInput(v.data(), v.size());
    std::mt19937 rng(20261217);
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(dSeconds);
    long lDone = long(corpus.size());
    while ((lRuns < 0 || lDone < lRuns) && std::chrono::steady_clock::now() < tEnd) {
        const std::vector<uint8_t> v = mutate(corpus[rng() % corpus.size()], rng);
        LLVMFuzzerTestOneInput(v.data(), v.size());
        ++lDone;
    }
    std::printf("standalone fuzz driver: %ld inputs, no broken promise\n", lDone);
    return 0;
}
