/* The node the RPC benchmarks talk to: HTTP/1.1 with keep-alive on 127.0.0.1, one thread per connection, and a
 * fixed reply for each method, prepared at start, so that the server's own cost stays far below the clients'.
 *   rpc_canned_server [--record FILE] METHOD STATUS BODY_FILE [METHOD STATUS BODY_FILE ...]
 * answers a request whose "method" is METHOD with HTTP status STATUS and the bytes of BODY_FILE; METHOD "*"
 * answers every method not named; any other request gets a 404. It listens on a free port, prints the port, and
 * serves until killed. With --record it also appends every request body to FILE as "<length>\n<body>\n", in the
 * order the requests arrive (the deployment's floor replays them).
 * It reads each request's head up to the blank line, then Content-Length bytes of body, and looks at nothing
 * else but the body's "method". */
#define _GNU_SOURCE /* memmem */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "whole_file.h"

#define MAX_METHODS 32
#define FIRST_BUFFER_BYTES 65536

struct Reply {
    const char* method;
    char* bytes; /* the head and the body, ready to write */
    size_t length;
};

static struct Reply replies[MAX_METHODS];
static size_t reply_count;
static struct Reply not_found;
static FILE* record;
static pthread_mutex_t record_lock = PTHREAD_MUTEX_INITIALIZER;

static void fail(const char* what) {
    perror(what);
    exit(1);
}

static struct Reply make_reply(const char* method, int status, const char* body, size_t body_length) {
    char head[256];
    int head_length = snprintf(head, sizeof head,
                               "HTTP/1.1 %d %s\r\nContent-Type: application/json\r\nContent-Length: %zu\r\n\r\n",
                               status, status == 200 ? "OK" : "Canned", body_length);
    struct Reply reply = {method, malloc((size_t)head_length + body_length), (size_t)head_length + body_length};
    if (reply.bytes == NULL) fail("malloc");
    memcpy(reply.bytes, head, (size_t)head_length);
    memcpy(reply.bytes + head_length, body, body_length);
    return reply;
}

/* The reply to a request whose body is `body`: its "method" text, matched against the table. */
static const struct Reply* reply_for(const char* body, size_t length) {
    const char* end = body + length;
    const char* key = memmem(body, length, "\"method\"", 8);
    const char* name = NULL;
    size_t name_length = 0;
    if (key != NULL) {
        const char* p = key + 8;
        while (p < end && (*p == ' ' || *p == ':')) ++p;
        if (p < end && *p == '"') {
            name = p + 1;
            const char* close = memchr(name, '"', (size_t)(end - name));
            if (close != NULL) name_length = (size_t)(close - name);
        }
    }
    const struct Reply* fallback = &not_found;
    for (size_t i = 0; i < reply_count; ++i) {
        if (strcmp(replies[i].method, "*") == 0) {
            fallback = &replies[i];
        } else if (name != NULL && strlen(replies[i].method) == name_length &&
                   memcmp(replies[i].method, name, name_length) == 0) {
            return &replies[i];
        }
    }
    return fallback;
}

static void record_body(const char* body, size_t length) {
    pthread_mutex_lock(&record_lock);
    fprintf(record, "%zu\n", length);
    fwrite(body, 1, length, record);
    fputc('\n', record);
    fflush(record);
    pthread_mutex_unlock(&record_lock);
}

static int write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written <= 0) return -1;
        bytes += written;
        length -= (size_t)written;
    }
    return 0;
}

/* One connection: a buffer that grows to the largest request, holding what arrived after the current one. */
struct Connection {
    int fd;
    char* buffer;
    size_t capacity;
    size_t filled;
};

static int read_more(struct Connection* c) {
    if (c->filled == c->capacity) {
        c->capacity *= 2;
        c->buffer = realloc(c->buffer, c->capacity);
        if (c->buffer == NULL) return -1;
    }
    ssize_t got = read(c->fd, c->buffer + c->filled, c->capacity - c->filled);
    if (got <= 0) return -1;
    c->filled += (size_t)got;
    return 0;
}

/* Reads one request and answers it; -1 when the connection ends. */
static int serve_one(struct Connection* c) {
    char* end;
    while ((end = memmem(c->buffer, c->filled, "\r\n\r\n", 4)) == NULL) {
        if (read_more(c) != 0) return -1;
    }
    size_t head = (size_t)(end - c->buffer) + 4;
    size_t body = 0;
    for (char* line = c->buffer; line < end; line = memmem(line, (size_t)(end - line) + 2, "\r\n", 2) + 2) {
        if (strncasecmp(line, "Content-Length:", 15) == 0) body = (size_t)strtoull(line + 15, NULL, 10);
    }
    while (c->filled < head + body) {
        if (read_more(c) != 0) return -1;
    }
    const char* request = c->buffer + head;
    if (record != NULL) record_body(request, body);
    const struct Reply* reply = reply_for(request, body);
    memmove(c->buffer, c->buffer + head + body, c->filled - head - body);
    c->filled -= head + body;
    return write_all(c->fd, reply->bytes, reply->length);
}

static void* serve(void* argument) {
    struct Connection connection = {(int)(intptr_t)argument, malloc(FIRST_BUFFER_BYTES), FIRST_BUFFER_BYTES, 0};
    int one = 1;
    setsockopt(connection.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connection.buffer != NULL) {
        while (serve_one(&connection) == 0) {
        }
    }
    free(connection.buffer);
    close(connection.fd);
    return NULL;
}

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 2 && strcmp(argv[1], "--record") == 0) {
        record = fopen(argv[2], "wb");
        if (record == NULL) fail(argv[2]);
        first = 3;
    }
    if ((argc - first) % 3 != 0 || argc == first || (argc - first) / 3 > MAX_METHODS) {
        fprintf(stderr, "usage: rpc_canned_server [--record FILE] METHOD STATUS BODY_FILE ...\n");
        return 2;
    }
    for (int i = first; i < argc; i += 3) {
        size_t length;
        char* body = read_whole_file(argv[i + 2], &length);
        if (body == NULL) fail(argv[i + 2]);
        replies[reply_count++] = make_reply(argv[i], atoi(argv[i + 1]), body, length);
        free(body);
    }
    static const char NOT_FOUND[] = "{\"error\":\"no canned reply for this method\"}";
    not_found = make_reply("", 404, NOT_FOUND, sizeof NOT_FOUND - 1);

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = 0};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, 64) != 0 ||
        getsockname(listener, (struct sockaddr*)&address, &size) != 0) {
        fail("rpc_canned_server");
    }
    printf("%d\n", ntohs(address.sin_port));
    fflush(stdout);
    for (;;) {
        int fd = accept(listener, NULL, NULL);
        if (fd < 0) continue;
        pthread_t thread;
        if (pthread_create(&thread, NULL, serve, (void*)(intptr_t)fd) != 0) {
            close(fd);
            continue;
        }
        pthread_detach(thread);
    }
}
