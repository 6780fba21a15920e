/* The server the RPC transport benchmark talks to: HTTP/1.1 with keep-alive, one thread per connection, and
 * the same canned getBalance reply to every POST, so that the server's own cost stays far below the clients'.
 *   rpc_canned_server        listens on a free port of 127.0.0.1, prints it, and serves until killed
 * It reads each request's head up to the blank line and then Content-Length bytes of body; nothing else. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

static const char BODY[] =
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"context\":{\"slot\":4242,\"api_version\":\"2.0\"},"
    "\"value\":1000000000}}";
static char reply[512];
static size_t reply_length;

/* Reads one request from `fd` into `buffer`, keeping bytes of the next request that arrived with it. */
static int read_request(int fd, char* buffer, size_t capacity, size_t* filled) {
    for (;;) {
        buffer[*filled] = '\0';
        char* end = strstr(buffer, "\r\n\r\n");
        if (end != NULL) {
            size_t head = (size_t)(end - buffer) + 4;
            size_t body = 0;
            for (char* line = buffer; line < end; line = strstr(line, "\r\n") + 2) {
                if (strncasecmp(line, "Content-Length:", 15) == 0) body = (size_t)strtoul(line + 15, NULL, 10);
            }
            if (head + body > capacity - 1) return -1;
            while (*filled < head + body) {
                ssize_t got = read(fd, buffer + *filled, capacity - 1 - *filled);
                if (got <= 0) return -1;
                *filled += (size_t)got;
            }
            memmove(buffer, buffer + head + body, *filled - head - body);
            *filled -= head + body;
            return 0;
        }
        if (*filled >= capacity - 1) return -1;
        ssize_t got = read(fd, buffer + *filled, capacity - 1 - *filled);
        if (got <= 0) return -1;
        *filled += (size_t)got;
    }
}

static void* serve(void* argument) {
    int fd = (int)(intptr_t)argument;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    static __thread char buffer[1 << 16];
    size_t filled = 0;
    while (read_request(fd, buffer, sizeof buffer, &filled) == 0) {
        if (write(fd, reply, reply_length) != (ssize_t)reply_length) break;
    }
    close(fd);
    return NULL;
}

int main(void) {
    reply_length = (size_t)snprintf(reply, sizeof reply,
                                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %zu\r\n\r\n%s",
                                    sizeof BODY - 1, BODY);
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {.sin_family = AF_INET, .sin_port = 0};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, 64) != 0 ||
        getsockname(listener, (struct sockaddr*)&address, &size) != 0) {
        perror("rpc_canned_server");
        return 1;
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
