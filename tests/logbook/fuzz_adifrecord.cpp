// libFuzzer target for the ADIF record reader (built only with clang). The
// suite runs it for a few seconds from tests/data/adif. By hand, with the
// reader itself instrumented for coverage:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
//     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined \
//     -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined
//   cmake --build build-fuzz --target fuzz_adifrecord
//   mkdir corpus && build-fuzz/tests/fuzz_adifrecord -max_total_time=600 corpus tests/data/adif
#include "adiffuzzentry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString error = exerciseAdifRecords(QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size)));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::abort();
    }
    return 0;
}
