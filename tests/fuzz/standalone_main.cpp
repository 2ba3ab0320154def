// The fuzz targets' driver where libFuzzer is not at hand (gcc builds, the test suite):
//   fuzz_<name> [--seconds S] [--seed N] PATH...
// Every file under each PATH is run once, then inputs are made by mutating them (bit flips, byte
// changes, inserts, deletions, repeated and spliced ranges) from a seeded generator until the
// time is up. A crash, a sanitizer report or a broken property ends the run with the input
// written to fuzz-crash-<name>.bin for replay.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace {

std::string gCurrent;
std::string gName;

void Run(const std::string& input) {
  gCurrent = input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

void SaveCurrent(int) {
  const std::string path = "fuzz-crash-" + gName + ".bin";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(gCurrent.data(), 1, gCurrent.size(), f);
    std::fclose(f);
    std::fprintf(stderr, "fuzz: the input is in %s\n", path.c_str());
  }
}

std::string Mutate(std::string s, const std::vector<std::string>& corpus, std::mt19937_64& rng) {
  auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
  const int edits = 1 + int(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 7) {
      case 0:  // flip a bit
        if (!s.empty()) s[pick(s.size())] ^= char(1u << (rng() % 8));
        break;
      case 1:  // a byte that often matters to parsers
        if (!s.empty()) {
          static const char kBytes[] = "\0\n\r\t \"\\{}[],:-+.0123456789eE\x7f\xff";
          s[pick(s.size())] = kBytes[pick(sizeof kBytes - 1)];
        }
        break;
      case 2:  // insert a random byte
        s.insert(s.begin() + std::ptrdiff_t(pick(s.size() + 1)), char(rng()));
        break;
      case 3:  // delete a range
        if (!s.empty()) {
          const size_t at = pick(s.size());
          s.erase(at, 1 + pick(std::min<size_t>(s.size() - at, 64)));
        }
        break;
      case 4:  // repeat a range
        if (!s.empty() && s.size() < (1u << 20)) {
          const size_t at = pick(s.size());
          const std::string part = s.substr(at, 1 + pick(64));
          s.insert(pick(s.size() + 1), part);
        }
        break;
      case 5: {  // splice in a piece of another input
        const std::string& o = corpus[pick(corpus.size())];
        if (!o.empty()) {
          const size_t at = pick(o.size());
          s.insert(pick(s.size() + 1), o.substr(at, 1 + pick(128)));
        }
        break;
      }
      case 6:  // a number's digits made extreme
        if (!s.empty()) {
          static const char* kNumbers[] = {"-1",    "0",   "4294967295", "-2147483648",
                                           "1e309", "nan", "1e-45",      "99999999999999999999"};
          const size_t at = pick(s.size());
          s.replace(at, std::min<size_t>(s.size() - at, 1 + pick(4)), kNumbers[pick(8)]);
        }
        break;
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 3.0;
  uint64_t seed = 1;
  std::vector<std::string> corpus;
  gName = std::filesystem::path(argv[0]).filename().string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::error_code ec;
      std::vector<std::filesystem::path> files;
      if (std::filesystem::is_directory(a, ec)) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(a))
          if (e.is_regular_file()) files.push_back(e.path());
      } else {
        files.emplace_back(a);
      }
      std::sort(files.begin(), files.end());
      for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) {
          std::fprintf(stderr, "fuzz: cannot read %s\n", f.c_str());
          return 2;
        }
        corpus.emplace_back(std::string(std::istreambuf_iterator<char>(in), {}));
      }
    }
  }
  if (corpus.empty()) corpus.emplace_back();
  std::signal(SIGABRT, SaveCurrent);
  std::signal(SIGSEGV, SaveCurrent);

  for (const std::string& c : corpus) Run(c);
  std::mt19937_64 rng(seed);
  long long runs = static_cast<long long>(corpus.size());
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (int k = 0; k < 16; ++k, ++runs) Run(Mutate(corpus[rng() % corpus.size()], corpus, rng));
  }
  std::printf("fuzz %s: %lld runs from %zu seeds, no finding\n", gName.c_str(), runs,
              corpus.size());
  return 0;
}
