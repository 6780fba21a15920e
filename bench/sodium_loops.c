/* The floor the module's signing is measured against: the same work done by a plain C loop over libsodium.
 *   sodium_loops seed-and-sign N [RUNS]   key pair from a 32-byte seed, then a detached signature, N times
 *   sodium_loops sign N [RUNS]            a detached signature with a ready key pair, N times
 * Prints the nanoseconds per iteration of the fastest of RUNS runs (default 5). */
#include <sodium.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const unsigned char MESSAGE[] = "velmo benchmark message of a typical transaction size ................";

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || sodium_init() < 0) return 2;
    const int seed_too = strcmp(argv[1], "seed-and-sign") == 0;
    const long iterations = atol(argv[2]);
    const int runs = argc == 4 ? atoi(argv[3]) : 5;
    unsigned char seed[crypto_sign_SEEDBYTES] = {7};
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_seed_keypair(public_key, secret_key, seed);
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        const double start = now_ns();
        for (long i = 0; i < iterations; ++i) {
            if (seed_too) crypto_sign_seed_keypair(public_key, secret_key, seed);
            crypto_sign_detached(signature, NULL, MESSAGE, sizeof MESSAGE - 1, secret_key);
            seed[0] ^= signature[0];  /* keep every iteration's work alive */
        }
        const double elapsed = (now_ns() - start) / (double)iterations;
        if (elapsed < best) best = elapsed;
    }
    printf("%.1f\n", best);
    return 0;
}
