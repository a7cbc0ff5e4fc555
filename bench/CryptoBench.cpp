// Throughput of the digests the launcher runs over whole files (the game assembly, package
// entries) and the cost of one string-cipher call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Crypto/Aes.h"
#include "Platform/Crypto/Md5.h"
#include "Platform/Crypto/Sha256.h"

namespace {

const std::vector<uint8_t>& FourMiB() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(4 << 20);
        uint32_t state = 1;
        for (auto& byte : bytes) {
            state = state * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(state >> 24);
        }
        return bytes;
    }();
    return data;
}

void BM_Sha256FourMiB(benchmark::State& state) {
    const auto& data = FourMiB();
    for (auto _ : state) benchmark::DoNotOptimize(Crypto::Sha256::Hash(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Sha256FourMiB)->Unit(benchmark::kMillisecond);

void BM_Md5FourMiB(benchmark::State& state) {
    const auto& data = FourMiB();
    for (auto _ : state) benchmark::DoNotOptimize(Crypto::Md5::Hex(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Md5FourMiB)->Unit(benchmark::kMillisecond);

// A player id sized text, as the preferences cipher sees it: dominated by context set-up.
void BM_AesEncryptShortString(benchmark::State& state) {
    const std::string plain = "1234567890123";
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crypto::Aes::EncryptCbc("RvKwTplEnoBadQux", "4071826395048172", plain));
    }
}
BENCHMARK(BM_AesEncryptShortString);

}  // namespace
