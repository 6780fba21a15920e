// The driver of a fuzz target where libFuzzer is not linked (the test builds): runs the target once over every
// file named on the command line or found in a folder named there, as libFuzzer replays a corpus. A broken
// invariant stops the target itself; an empty corpus fails, so that a misnamed folder cannot pass for a clean one.
// A target that knows what its corpus must hold checks it once every input has run (velmo_fuzz_corpus_is_complete).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
/// Optional, like libFuzzer's own hooks: whether the inputs replayed (their paths) hold all that the target's corpus
/// must (a seed for every case it tells apart); prints what is missing. Only the replay calls it.
extern "C" [[gnu::weak]] bool velmo_fuzz_corpus_is_complete(const char* const* inputs, std::size_t count);

namespace {

std::vector<std::filesystem::path> inputs_of(int argc, char** argv) {
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path named(argv[i]);
        if (!std::filesystem::is_directory(named)) {
            inputs.push_back(named);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(named)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::filesystem::path> inputs = inputs_of(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "no corpus inputs found\n");
        return 1;
    }
    for (const auto& path : inputs) {
        // Allocated at exactly the file's size, so that AddressSanitizer sees any read past the input's end.
        std::vector<std::uint8_t> input(std::filesystem::file_size(path));
        std::ifstream file(path, std::ios::binary);
        if (!file.read(reinterpret_cast<char*>(input.data()), static_cast<std::streamsize>(input.size()))) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        (void)LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    if (velmo_fuzz_corpus_is_complete != nullptr) {
        std::vector<const char*> paths;
        for (const auto& path : inputs) paths.push_back(path.c_str());
        if (!velmo_fuzz_corpus_is_complete(paths.data(), paths.size())) return 1;
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
