// Writes the inputs of the plot-file drivers' benchmarks as VORMIX files,
// through the library's own pipeline, in the current directory:
//   korval_bench_vormix_gen FILE [COUNT] [lines]
// Without "lines": one connected polyline of COUNT segments (default one
// million) over the default page, for kordrv_nw. With "lines": COUNT random
// lines (default 100000), each a move and a draw, over a full A4 page of
// 2100 x 2970 plot units, in colours that change every few hundred lines,
// for korhpj. The points are random-looking but the same in every run: a
// linear congruential sequence, so that the file has the variety of digits
// of a real plot.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/kernel.h"

int main(int argc, char **argv) {
  const bool lines = argc == 4 && std::strcmp(argv[3], "lines") == 0;
  if (argc < 2 || argc > 4 || (argc == 4 && !lines)) {
    std::fprintf(stderr, "usage: %s FILE [COUNT] [lines]\n", argv[0]);
    return 1;
  }
  long count = lines ? 100000 : 1000000;
  if (argc >= 3) {
    char *end = nullptr;
    count = std::strtol(argv[2], &end, 10);
    if (!end || *end || count < 1 || count > 100000000) {
      std::fprintf(stderr, "%s: the count must be 1 .. 1e8\n", argv[0]);
      return 1;
    }
  }
  metafl("VORM");
  setfil(argv[1]);
  if (lines) page(2100, 2970);
  korini();
  unit(0);  // no protocol box, only the lines
  uint64_t s = lines ? 0x9E3779B97F4A7C15ULL : 0x2545F4914F6CDD1DULL;
  auto next = [&s](int range) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((s >> 33) % static_cast<uint64_t>(range));
  };
  if (lines) {
    for (long i = 0; i < count; ++i) {
      // A new colour now and then, anywhere in 1..255.
      if (next(500) == 0) setclr(1 + next(255));
      const int x1 = next(2100), y1 = next(2970);
      line(x1, y1, next(2100), next(2970));
    }
  } else {
    // The default page is 2970 x 2100 plot units; the points keep 50 units
    // from its edges.
    auto at = [&](int range) { return static_cast<float>(50 + next(range)); };
    strtqq(at(2870), at(2000));
    for (long i = 0; i < count; ++i) connqq(at(2870), at(2000));
    qqstrk();
  }
  korfin();
  const char *name = "";
  if (!qqgout(&name)) {
    std::fprintf(stderr, "%s: the VORMIX file was not written completely\n", argv[0]);
    return 1;
  }
  std::printf("%s\n", name);
  return 0;
}
