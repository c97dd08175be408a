// A small stand-in for libFuzzer's driver, for compilers without it.
//
// Usage: target [--runs=N] [--seed=S] [seed files or folders...]
// Replays every seed file, then runs N deterministic mutations of the seeds (bit flips, byte
// sets, truncations, insertions, splices), calling LLVMFuzzerTestOneInput on each. A crash is
// left to the sanitizers; the program ends 0 when every input returned.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Supplied by the fuzz target this driver is linked with; C linkage makes the names match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened adds an empty seed instead of stopping the run.
void addFile(std::vector<Bytes>& seeds, const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies a random seed and applies one to eight edits on top of each other. `seeds` must not be
// empty, since its size is used as a divisor. All choices come from rng, so a run repeats only
// with the same --seed and the same seeds in the same order.
Bytes mutate(const std::vector<Bytes>& seeds, std::mt19937_64& rng) {
  Bytes b = seeds[rng() % seeds.size()];
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 6) {
      case 0:
        if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:
        if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:
        // The new length is below the old one, so this shortens the input, possibly to nothing;
        // the later edits therefore check for empty input again.
        if (!b.empty()) b.resize(rng() % b.size());
        break;
      case 3: {
        // The + 1 lets the position equal the size, which appends.
        const size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
        const size_t n = 1 + rng() % 16;
        Bytes ins(n);
        for (auto& x : ins) x = static_cast<uint8_t>(rng());
        b.insert(b.begin() + static_cast<long>(at), ins.begin(), ins.end());
        break;
      }
      case 4: {
        const Bytes& other = seeds[rng() % seeds.size()];
        if (!other.empty() && !b.empty()) {
          const size_t from = rng() % other.size();
          // Keeps the slice inside `other`: with 10 bytes and from = 7, n is 1 to 3. The slice is
          // inserted, not written over existing bytes.
          const size_t n = 1 + rng() % (other.size() - from);
          const size_t at = rng() % b.size();
          b.insert(b.begin() + static_cast<long>(at), other.begin() + static_cast<long>(from),
                   other.begin() + static_cast<long>(from + n));
        }
        break;
      }
      default:
        if (b.size() >= 4) {  // interesting 32-bit values
          static const uint32_t vals[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x800000};
          const uint32_t v = vals[rng() % (sizeof vals / sizeof vals[0])];
          // The last start position is size - 4, so a 4-byte input is overwritten at 0. memcpy is
          // used because the position may be unaligned; the value goes in with the host's byte
          // order.
          std::memcpy(&b[rng() % (b.size() - 3)], &v, 4);
        }
        break;
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 10000;
  unsigned long long seed = 1;
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--runs=", 0) == 0 || a.rfind("-runs=", 0) == 0) {
      // Text that is not a number gives 0 runs, which leaves just the replay of the seeds.
      runs = std::atol(a.substr(a.find('=') + 1).c_str());
    } else if (a.rfind("--seed=", 0) == 0) {
      seed = std::strtoull(a.c_str() + 7, nullptr, 10);
    } else if (std::filesystem::is_directory(a)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(a))
        if (e.is_regular_file()) addFile(seeds, e.path());
    } else if (std::filesystem::is_regular_file(a)) {
      addFile(seeds, a);
    }
  }
  // Without any seed, one empty input takes its place, so mutate() has something to pick and can
  // grow it by insertion.
  if (seeds.empty()) seeds.emplace_back();
  // Seeds run unchanged before any mutation, so an input saved from an earlier failure can be
  // replayed by naming its file with --runs=0.
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  std::mt19937_64 rng(seed);
  for (long r = 0; r < runs; ++r) {
    const Bytes b = mutate(seeds, rng);
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  // Reached only if no call ended the process; the target's return values are not looked at.
  std::printf("fuzz: %zu seeds, %ld mutations, no failure\n", seeds.size(), runs);
  return 0;
}
