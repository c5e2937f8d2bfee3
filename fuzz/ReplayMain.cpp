// The entry point of a fuzz target built without libFuzzer: feeds the target every file of the
// folders given on the command line (by default its corpus, KESTREL_FUZZ_CORPUS), one call
// each, in name order. A target that aborts or trips a sanitizer on an input ends the run with
// that failure; the input's name is printed before it runs. A folder that is missing or holds no
// input fails too, so that a target cannot lose its corpus unnoticed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsIn(const fs::path& folder)
{
    std::vector<fs::path> inputs;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file())
            inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// The input in a buffer of exactly its size, so that the sanitizers catch a read past its end.
bool Replay(const fs::path& input)
{
    std::ifstream in(input, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t size = bytes.size();
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size == 0 ? 1 : size]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), size);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> folders(argv + 1, argv + argc);
#ifdef KESTREL_FUZZ_CORPUS
    if (folders.empty())
        folders.emplace_back(KESTREL_FUZZ_CORPUS);
#endif
    if (folders.empty()) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    std::size_t replayed = 0;
    for (const fs::path& folder : folders) {
        const std::vector<fs::path> inputs = InputsIn(folder);
        if (inputs.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", folder.c_str());
            return 1;
        }
        for (const fs::path& input : inputs) {
            std::printf("replay %s\n", input.c_str());
            std::fflush(stdout);
            if (!Replay(input)) {
                std::fprintf(stderr, "cannot read %s\n", input.c_str());
                return 1;
            }
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed without a failure\n", replayed);
    return 0;
}
