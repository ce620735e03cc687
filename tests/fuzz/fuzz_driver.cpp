// Plain driver for the fuzz entry, for compilers without libFuzzer: runs every seed file of a
// corpus folder, then a fixed number of random mutations of the seeds (byte flips, JSON tokens
// inserted, ranges deleted, duplicated or spliced from another seed). Deterministic for a given
// random seed, so a failure found in CI repeats by hand.
//
//   state_json_fuzz_driver <corpus folder> [mutations = 5000] [random seed = 1]

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937_64& rng) {
    static constexpr std::array<std::string_view, 22> TOKENS{
        "{",  "}",   "[",    "]",    ",",  ":",   "\"",      "null", "true",    "false", "0",
        "-1", "256", "1e39", "10.0", "-0", "0.1", "\\u0000", "\xff", "{\"a\":", "[[[[",  " "};
    const auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const std::size_t edits = 1 + pick(4);
    for (std::size_t e = 0; e < edits; ++e) {
        const std::size_t at = pick(s.size() + 1);
        switch (pick(5)) {
            case 0:
                if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
                break;
            case 1:
                s.insert(at, TOKENS[pick(TOKENS.size())]);
                break;
            case 2:
                s.erase(at, pick(16));
                break;
            case 3: {
                const std::size_t from = pick(s.size() + 1);
                s.insert(at, s.substr(from, pick(32)));
                break;
            }
            default: {
                const std::string& other = seeds[pick(seeds.size())];
                s.insert(at, other.substr(pick(other.size() + 1), pick(64)));
            }
        }
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [mutations] [random seed]\n", argv[0]);
        return 2;
    }
    const long mutations = argc > 2 ? std::atol(argv[2]) : 5000;
    std::mt19937_64 rng(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::ranges::sort(files);  // a fixed order keeps runs repeatable
    std::vector<std::string> seeds;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed files in %s\n", argv[1]);
        return 2;
    }
    for (const auto& seed : seeds) run(seed);
    for (long i = 0; i < mutations; ++i) run(mutate(seeds[i % seeds.size()], seeds, rng));
    std::printf("%zu seeds and %ld mutations read without a fault\n", seeds.size(), mutations);
    return 0;
}
