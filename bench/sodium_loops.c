/* The floor the module's signing is measured against: the same work done by a plain C loop over libsodium.
 *   sodium_loops seed-and-sign N   key pair from a 32-byte seed, then a detached signature, N times
 *   sodium_loops sign N            a detached signature with a ready key pair, N times
 * Prints the nanoseconds per iteration. */
#include <sodium.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "monotonic_ns.h"

static const unsigned char MESSAGE[] = "velmo benchmark message of a typical transaction size ................";

int main(int argc, char** argv) {
    if (argc != 3 || sodium_init() < 0) return 2;
    const int seed_too = strcmp(argv[1], "seed-and-sign") == 0;
    const long iterations = atol(argv[2]);
    unsigned char seed[crypto_sign_SEEDBYTES] = {7};
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_seed_keypair(public_key, secret_key, seed);
    const double start = monotonic_ns();
    for (long i = 0; i < iterations; ++i) {
        if (seed_too) crypto_sign_seed_keypair(public_key, secret_key, seed);
        crypto_sign_detached(signature, NULL, MESSAGE, sizeof MESSAGE - 1, secret_key);
        seed[0] ^= signature[0]; /* keep every iteration's work alive */
    }
    printf("%.1f\n", (monotonic_ns() - start) / (double)iterations);
    return 0;
}
