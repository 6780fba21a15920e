/* The floor the RPC client's round trips are measured against: a plain libcurl loop posting the same JSON-RPC
 * body over one kept connection, with the kit's headers, the reply collected but not decoded.
 *   rpc_curl_loop URL BODY_FILE N    one warm-up request, then N timed ones; prints the nanoseconds per request */
#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "monotonic_ns.h"
#include "whole_file.h"

struct Buffer {
    char* data;
    size_t length;
    size_t capacity;
};

static size_t collect(char* data, size_t size, size_t count, void* user) {
    struct Buffer* buffer = user;
    size_t bytes = size * count;
    if (buffer->length + bytes > buffer->capacity) {
        size_t capacity = 2 * (buffer->length + bytes);
        char* grown = realloc(buffer->data, capacity);
        if (grown == NULL) return 0;
        buffer->data = grown;
        buffer->capacity = capacity;
    }
    memcpy(buffer->data + buffer->length, data, bytes);
    buffer->length += bytes;
    return bytes;
}

int main(int argc, char** argv) {
    size_t body_length = 0;
    char* body = argc == 4 ? read_whole_file(argv[2], &body_length) : NULL;
    if (body == NULL || curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 2;
    const long requests = atol(argv[3]);
    CURL* curl = curl_easy_init();
    /* As the kit sends them: JSON, and no "Expect: 100-continue" on large bodies. */
    struct curl_slist* headers = curl_slist_append(curl_slist_append(NULL, "Content-Type: application/json"),
                                                   "Expect:");
    struct Buffer buffer = {NULL, 0, 0};
    curl_easy_setopt(curl, CURLOPT_URL, argv[1]);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)body_length);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
    double start = 0;
    for (long i = -1; i < requests; ++i) {
        if (i == 0) start = monotonic_ns();
        buffer.length = 0;
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
            return 1;
        }
    }
    printf("%.1f\n", (monotonic_ns() - start) / (double)requests);
    return 0;
}
