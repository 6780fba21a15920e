// The kit's tree reader timed from C++, for bench/json_readers.py, which sets it against Python's json.loads.
//   bench_json_readers FILE N    parse_strict (the value tree of node replies) of the file's text, N times
// Prints the seconds per parse, then how far the resident memory rose above where it stood during the first
// parse, in bytes (Linux: the peak is reset after the file is read).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/json/strict_parser.hpp"

namespace {

long status_kib(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    }
    return 0;
}

std::string read_whole(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string text = read_whole(argv[1]);
    const long count = std::atol(argv[2]);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = status_kib("VmRSS");
    (void)velmo::json::parse_strict(text);
    const long growth_kib = status_kib("VmHWM") - before;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < count; ++i) (void)velmo::json::parse_strict(text);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%.9f %ld\n", elapsed.count() / static_cast<double>(count), growth_kib * 1024);
    return 0;
}
