// Writes the input of the raster-printer driver's benchmark: a VORMIX file
// of a full A4 page (2100 x 2970 plot units) with random lines, each a move
// and a draw, in colours that change every few hundred lines; written
// through the library's own pipeline, in the current directory.
//   korval_bench_hpj_page_gen FILE [LINES]   (default 100000)
// The lines are random-looking but the same in every run: a linear
// congruential sequence spread over the whole page.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kernel.h"

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s FILE [LINES]\n", argv[0]);
    return 1;
  }
  long lines = 100000;
  if (argc == 3) {
    char *end = nullptr;
    lines = std::strtol(argv[2], &end, 10);
    if (!end || *end || lines < 1 || lines > 100000000) {
      std::fprintf(stderr, "%s: the number of lines must be 1 .. 1e8\n", argv[0]);
      return 1;
    }
  }
  metafl("VORM");
  setfil(argv[1]);
  page(2100, 2970);
  korini();
  unit(0);  // no protocol box, only the lines
  uint64_t s = 0x9E3779B97F4A7C15ULL;
  auto next = [&s](int range) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((s >> 33) % static_cast<uint64_t>(range));
  };
  for (long i = 0; i < lines; ++i) {
    // A new colour now and then, anywhere in 1..255.
    if (next(500) == 0) setclr(1 + next(255));
    const int x1 = next(2100), y1 = next(2970);
    line(x1, y1, next(2100), next(2970));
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
