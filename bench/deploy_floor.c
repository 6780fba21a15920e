/* The floor a whole deployment is measured against: the deployment's own request bodies, recorded by
 * rpc_canned_server --record, sent again over libcurl with the deployment's overlap and nothing else (no
 * transaction is built or signed, no reply decoded).
 *   deploy_floor URL RECORD_FILE     prints the nanoseconds from the first request to the last reply
 * The deployment sends one request at a time, except the status polls of a batch of chunk writes, which run side
 * by side, each blocking a thread of its worker pool: so a run of consecutive getSignatureStatuses bodies is sent
 * at once by as many threads of a pool made before the clock starts, each on a connection of its own that it
 * keeps for the next run, and the next request waits for all of them. */
#define _GNU_SOURCE /* memmem */
#include <curl/curl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "monotonic_ns.h"

/* The deployment's batch size: the most requests it has in flight at once. */
#define MAX_OVERLAP 25

struct Request {
    char* body;
    size_t length;
    int is_status_poll;
};

static size_t discard(char* data, size_t size, size_t count, void* user) {
    (void)data;
    (void)user;
    return size * count;
}

static struct Request* read_record(const char* path, size_t* count) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    size_t capacity = 1024;
    struct Request* requests = malloc(capacity * sizeof *requests);
    size_t length;
    *count = 0;
    while (requests != NULL && fscanf(file, "%zu", &length) == 1 && fgetc(file) == '\n') {
        if (*count == capacity) requests = realloc(requests, (capacity *= 2) * sizeof *requests);
        char* body = malloc(length + 1);
        if (requests == NULL || body == NULL || fread(body, 1, length, file) != length || fgetc(file) != '\n') {
            return NULL;
        }
        static const char STATUS_POLL[] = "\"getSignatureStatuses\"";
        requests[(*count)++] = (struct Request){body, length,
                                                memmem(body, length, STATUS_POLL, sizeof STATUS_POLL - 1) != NULL};
    }
    fclose(file);
    return requests;
}

static CURL* new_handle(const char* url, struct curl_slist* headers) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    return curl;
}

static int succeeded(CURL* curl) {
    long status = 0;
    return curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

static void set_body(CURL* curl, const struct Request* request) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request->body);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request->length);
}

/* The threads that send a run of status polls side by side, one request each, every thread on a handle (and so a
 * connection) of its own that it keeps for the next run: the deployment's own way of overlapping them. */
struct Pool {
    pthread_mutex_t lock;
    pthread_cond_t start;
    pthread_cond_t done;
    unsigned long generation; /* one more for every run handed out */
    const struct Request* run;
    size_t count;
    size_t pending;
    int failed;
};

struct Worker {
    struct Pool* pool;
    size_t index;
    CURL* curl;
};

static void* work(void* argument) {
    struct Worker* worker = argument;
    struct Pool* pool = worker->pool;
    unsigned long seen = 0;
    pthread_mutex_lock(&pool->lock);
    for (;;) {
        while (pool->generation == seen) pthread_cond_wait(&pool->start, &pool->lock);
        seen = pool->generation;
        if (worker->index >= pool->count) continue;
        const struct Request* request = &pool->run[worker->index];
        pthread_mutex_unlock(&pool->lock);
        set_body(worker->curl, request);
        const int failed = curl_easy_perform(worker->curl) != CURLE_OK || !succeeded(worker->curl);
        pthread_mutex_lock(&pool->lock);
        pool->failed |= failed;
        if (--pool->pending == 0) pthread_cond_signal(&pool->done);
    }
    return NULL;
}

/* Sends `count` requests side by side and waits for all of them; 0 when every one got a 200. */
static int send_together(struct Pool* pool, const struct Request* requests, size_t count) {
    pthread_mutex_lock(&pool->lock);
    pool->run = requests;
    pool->count = count;
    pool->pending = count;
    ++pool->generation;
    pthread_cond_broadcast(&pool->start);
    while (pool->pending > 0) pthread_cond_wait(&pool->done, &pool->lock);
    const int failed = pool->failed;
    pthread_mutex_unlock(&pool->lock);
    return failed;
}

int main(int argc, char** argv) {
    size_t count = 0;
    struct Request* requests = argc == 3 ? read_record(argv[2], &count) : NULL;
    if (requests == NULL || count == 0 || curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 2;
    /* As the kit sends them: JSON, and no "Expect: 100-continue" on large bodies. */
    struct curl_slist* headers = curl_slist_append(curl_slist_append(NULL, "Content-Type: application/json"),
                                                   "Expect:");
    CURL* sequential = new_handle(argv[1], headers);
    static struct Pool pool = {.lock = PTHREAD_MUTEX_INITIALIZER, .start = PTHREAD_COND_INITIALIZER,
                               .done = PTHREAD_COND_INITIALIZER};
    static struct Worker workers[MAX_OVERLAP];
    for (size_t i = 0; i < MAX_OVERLAP; ++i) {
        workers[i] = (struct Worker){&pool, i, new_handle(argv[1], headers)};
        pthread_t thread;
        if (pthread_create(&thread, NULL, work, &workers[i]) != 0) return 2;
    }

    const double start = monotonic_ns();
    for (size_t i = 0; i < count;) {
        size_t run = 1;
        if (requests[i].is_status_poll) {
            while (i + run < count && run < MAX_OVERLAP && requests[i + run].is_status_poll) ++run;
        }
        if (run > 1) {
            if (send_together(&pool, &requests[i], run) != 0) return 1;
        } else {
            set_body(sequential, &requests[i]);
            if (curl_easy_perform(sequential) != CURLE_OK || !succeeded(sequential)) return 1;
        }
        i += run;
    }
    printf("%.0f\n", monotonic_ns() - start);
    return 0;
}
