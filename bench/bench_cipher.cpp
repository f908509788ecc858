// Throughput of LibCipher's Blowfish ECB beside OpenSSL's on the same 1024-byte input, and the
// cost of enciphering and deciphering a typical play-status record.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "cipher/LibCipher.h"
#include "player/service/ServiceExchange.h"

#include "StatusRecordSample.h"

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>

#include <vector>

namespace {

// Both ciphers take the whole library maximum per iteration.
constexpr int kInput = LIBCIPHER_MAX_INPUT;
const unsigned char kKey[] = "7d2a91f0c5e84b6fa03d5c19e8b24f70";

void LibCipherEcb(benchmark::State& state)
{
    // 32 is kKey's length without its terminating NUL.
    Init(kKey, 32);
    std::vector<unsigned char> in(kInput, 0x5A), out(kInput);
    for (auto _ : state) {
        Encrypt(in.data(), kInput, out.data());
        // DoNotOptimize and ClobberMemory keep the compiler from dropping writes whose output is
        // never read.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kInput);
}
BENCHMARK(LibCipherEcb);

void OpenSslEcb(benchmark::State& state)
{
    BF_KEY key;
    // This is the same 32-byte key as the LibCipher side, so both ciphers do the same work.
    BF_set_key(&key, 32, kKey);
    std::vector<unsigned char> in(kInput, 0x5A), out(kInput);
    for (auto _ : state) {
        // BF_ecb_encrypt takes one 8-byte Blowfish block per call, so the loop steps 8 bytes at a
        // time.
        for (int i = 0; i < kInput; i += 8)
            BF_ecb_encrypt(&in[static_cast<std::size_t>(i)], &out[static_cast<std::size_t>(i)], &key, BF_ENCRYPT);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kInput);
}
BENCHMARK(OpenSslEcb);

using lodgeview::bench::kStatusRecord;

void EncipherStatusRecord(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(lodgeview::EncipherText(lodgeview::kRequestKey, kStatusRecord));
}
BENCHMARK(EncipherStatusRecord)->Unit(benchmark::kMicrosecond);

void DecipherStatusRecord(benchmark::State& state)
{
    // The reply-key ciphertext is made once, outside the loop, so only DecipherText is timed.
    const std::string coded = lodgeview::EncipherText(lodgeview::kReplyKey, kStatusRecord);
    for (auto _ : state)
        benchmark::DoNotOptimize(lodgeview::DecipherText(lodgeview::kReplyKey, coded));
}
BENCHMARK(DecipherStatusRecord)->Unit(benchmark::kMicrosecond);

} // namespace
