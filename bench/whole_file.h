/* Reading a whole file into memory, for the C programs of the benchmarks (request and reply bodies). */
#pragma once
#include <stdio.h>
#include <stdlib.h>

/* The bytes of the file at `path` in a block of malloc, its size in `*length`; NULL when it cannot be read. */
static inline char* read_whole_file(const char* path, size_t* length) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    char* bytes = NULL;
    long size = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    if (size >= 0 && fseek(file, 0, SEEK_SET) == 0 && (bytes = malloc((size_t)size + 1)) != NULL &&
        fread(bytes, 1, (size_t)size, file) != (size_t)size) {
        free(bytes);
        bytes = NULL;
    }
    fclose(file);
    *length = (size_t)size;
    return bytes;
}
