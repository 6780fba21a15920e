#include "core/program/backoff.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <span>

#include "core/crypto/random.hpp"
#include "core/ledger/saturating.hpp"

namespace velmo::program {

namespace {

/// growth^exponent by squaring, lowest bit first. The order of the products is fixed so that every platform gives
/// the same delays: std::pow may round differently.
double power_by_squaring(double growth, std::uint32_t exponent) noexcept {
    double result = (exponent & 1U) != 0 ? growth : 1.0;
    double square = growth;
    for (exponent >>= 1; exponent != 0; exponent >>= 1) {
        square *= square;
        if ((exponent & 1U) != 0) result *= square;
    }
    return result;
}

/// 256 bits from the secure source: jitter guards no secret, but two threads must not draw in step.
constexpr std::size_t SEED_WORDS = 8;

std::mt19937_64 seeded_generator() {
    std::array<std::uint32_t, SEED_WORDS> seed{};
    crypto::random_bytes(std::span(reinterpret_cast<crypto::Byte*>(seed.data()), sizeof seed));
    std::seed_seq sequence(seed.begin(), seed.end());
    return std::mt19937_64(sequence);
}

}  // namespace

double jitter_factor(std::uint64_t step) noexcept {
    return std::lerp(JITTER_MIN, JITTER_MAX, static_cast<double>(step) / static_cast<double>(JITTER_STEPS));
}

double thread_jitter_factor() {
    thread_local std::mt19937_64 generator = seeded_generator();
    std::uniform_int_distribution<std::uint64_t> step(0, JITTER_STEPS);
    return jitter_factor(step(generator));
}

std::uint64_t calculate_backoff(std::uint32_t attempt, std::uint64_t base_ms, std::uint64_t cap_ms, bool jitter,
                                const JitterSource& source) {
    const double grown = power_by_squaring(BACKOFF_GROWTH, attempt) * static_cast<double>(base_ms);
    constexpr auto truncated = ledger::Rounding::TowardZero;
    const std::uint64_t capped = std::min(ledger::saturating_u64(grown, truncated), cap_ms);
    if (!jitter) return capped;
    return ledger::saturating_u64(static_cast<double>(capped) * source(), truncated);
}

}  // namespace velmo::program
