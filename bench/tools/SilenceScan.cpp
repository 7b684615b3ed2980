// The silences between items in a recording of the players' output: SDL's disk driver's file
// (32-bit float stereo at 44,100 Hz, as the engine writes it). Every stretch of 5 ms or more
// in which both channels stay below 1/10,000 of full scale, with sound before and after it,
// is an item change's silence. Prints, for the part of the file between FROM and TO seconds
// (the whole file by default), how many there were, their median, the longest, and the five
// longest with
// where they begin; and where the first sound begins, to line the file up with the log of a
// benchmark.
//
//   SilenceScan FILE [FROM [TO]]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: SilenceScan FILE [FROM [TO]]  (seconds of the file)\n");
    return 2;
  }
  constexpr double kRate = 44100;
  constexpr float kQuiet = 1e-4f;
  constexpr long kShortest = static_cast<long>(kRate * 0.005);
  const double from = argc > 2 ? std::atof(argv[2]) : 0;
  const double to = argc > 3 ? std::atof(argv[3]) : 1e12;
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<float> block(2 * 65536);
  long frame = 0;
  long quietSince = -1;  // the first quiet frame of the stretch under way
  long firstSound = -1;
  std::vector<std::pair<long, long>> silences;  // (start frame, frames)
  for (;;) {
    const size_t got = std::fread(block.data(), sizeof(float) * 2, block.size() / 2, in);
    if (got == 0) break;
    for (size_t i = 0; i < got; ++i, ++frame) {
      const bool quiet = std::fabs(block[2 * i]) < kQuiet && std::fabs(block[2 * i + 1]) < kQuiet;
      if (quiet) {
        if (quietSince < 0) quietSince = frame;
        continue;
      }
      if (firstSound < 0) firstSound = frame;
      else if (quietSince >= 0 && frame - quietSince >= kShortest) silences.push_back({quietSince, frame - quietSince});
      quietSince = -1;
    }
  }
  std::fclose(in);
  std::vector<std::pair<long, long>> counted;
  for (const auto& s : silences) {
    const double at = static_cast<double>(s.first) / kRate;
    if (at >= from && at < to) counted.push_back(s);
  }
  std::printf("file %.1f s, first sound at %.3f s; between %.1f s and %.1f s: %zu silences", frame / kRate,
              firstSound / kRate, from, std::min(to, frame / kRate), counted.size());
  std::sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (counted.empty()) {
    std::printf("\n");
    return 0;
  }
  std::printf(", median %.0f ms, longest %.0f ms\n", counted[counted.size() / 2].second * 1000 / kRate,
              counted.front().second * 1000 / kRate);
  std::printf("  longest five:");
  for (size_t i = 0; i < std::min<size_t>(5, counted.size()); ++i)
    std::printf(" %.0f ms at %.1f s;", counted[i].second * 1000 / kRate, counted[i].first / kRate);
  std::printf("\n");
  return 0;
}
