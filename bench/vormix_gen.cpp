// Writes the input of the plot-file driver's benchmark: a VORMIX file of one
// connected polyline through the library's own pipeline (one move, then
// connected draws), in the current directory.
//   korval_bench_vormix_gen FILE [SEGMENTS]   (default one million)
// The points are random-looking but the same in every run: a linear
// congruential sequence spread over the default page, so that the file has
// the variety of digits of a real plot.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kernel.h"

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FILE [SEGMENTS]\n", argv[0]);
    return 1;
  }
  long segments = 1000000;
  if (argc == 3) {
    char *end = nullptr;
    segments = std::strtol(argv[2], &end, 10);
    if (!end || *end || segments < 1 || segments > 100000000) {
      std::fprintf(stderr, "%s: the number of segments must be 1 .. 1e8\n", argv[0]);
      return 1;
    }
  }
  metafl("VORM");
  setfil(argv[1]);
  korini();
  unit(0);  // no protocol box, only the polyline
  // The default page is 2970 x 2100 plot units; the points keep 50 units
  // from its edges.
  uint64_t s = 0x2545F4914F6CDD1DULL;
  auto next = [&s](int range) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>(50 + static_cast<int>((s >> 33) % static_cast<uint64_t>(range)));
  };
  strtqq(next(2870), next(2000));
  for (long i = 0; i < segments; ++i) connqq(next(2870), next(2000));
  qqstrk();
  korfin();
  const char *name = "";
  if (!qqgout(&name)) {
    std::fprintf(stderr, "%s: the VORMIX file was not written completely\n", argv[0]);
    return 1;
  }
  std::printf("%s\n", name);
  return 0;
}
