/* The floor the RPC client's round trip is measured against: a plain libcurl loop posting the same JSON-RPC
 * getBalance body over one kept connection, the reply collected but not decoded.
 *   rpc_curl_loop URL N      one warm-up request, then N timed ones; prints the nanoseconds per request */
#include <curl/curl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const char BODY[] =
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"getBalance\",\"params\":[{\"version\":0,"
    "\"address\":\"4vJ9JU1bJJE96FWSJKvHsmmFADCg4gpZQff4P3bkLKi\"}]}";

struct Buffer {
    char data[4096];
    size_t length;
};

static size_t collect(char* data, size_t size, size_t count, void* user) {
    struct Buffer* buffer = user;
    size_t bytes = size * count;
    if (buffer->length + bytes > sizeof buffer->data) return 0;
    memcpy(buffer->data + buffer->length, data, bytes);
    buffer->length += bytes;
    return bytes;
}

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc != 3 || curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 2;
    const long requests = atol(argv[2]);
    CURL* curl = curl_easy_init();
    struct curl_slist* headers = curl_slist_append(NULL, "Content-Type: application/json");
    struct Buffer buffer;
    curl_easy_setopt(curl, CURLOPT_URL, argv[1]);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, BODY);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, (long)(sizeof BODY - 1));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &buffer);
    double start = 0;
    for (long i = -1; i < requests; ++i) {
        if (i == 0) start = now_ns();
        buffer.length = 0;
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
            return 1;
        }
    }
    printf("%.1f\n", (now_ns() - start) / (double)requests);
    return 0;
}
