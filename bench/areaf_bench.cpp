// Time of area fills to PostScript: a full-page polygon hatched with
// pattern 16 (solid lines 2 units apart) and a concave polygon of 10,000
// vertices, a comb of 40 teeth with wavy sides, hatched with the same
// pattern, so that every scan line through the teeth crosses 80 times and
// the filler runs all five of its passes. Prints the seconds per fill.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "core/kernel.h"

namespace {

// Seconds per call of fill(), run reps times between korini and korfin on
// a PostScript plot.
template <class Fill>
double timed(int reps, Fill fill) {
  metafl("POST");
  korini();
  unit(0);  // no protocol box between the figures
  shdpat(16);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) fill();
  qqstrk();
  const auto t1 = std::chrono::steady_clock::now();
  korfin();
  return std::chrono::duration<double>(t1 - t0).count() / reps;
}

// The comb: a bar along the top, 40 teeth hanging down, each side of a
// tooth a wave of many vertices; 10,000 vertices in all.
void comb(std::vector<int> *x, std::vector<int> *y) {
  constexpr int kTeeth = 40;
  constexpr int kSide = 124;  // vertices per tooth side
  const int top = 100, root = 300, tip = 2000;
  x->clear();
  y->clear();
  for (int t = 0; t < kTeeth; ++t) {
    const int left = 100 + 70 * t, right = left + 40;
    for (int i = 0; i < kSide; ++i) {  // down the left side
      const double f = static_cast<double>(i) / (kSide - 1);
      x->push_back(left + static_cast<int>(8.0 * std::sin(f * 40.0)));
      y->push_back(root + static_cast<int>(f * (tip - root)));
    }
    for (int i = kSide - 1; i >= 0; --i) {  // up the right side
      const double f = static_cast<double>(i) / (kSide - 1);
      x->push_back(right + static_cast<int>(8.0 * std::sin(f * 40.0 + 1.0)));
      y->push_back(root + static_cast<int>(f * (tip - root)));
    }
  }
  // Close along the bar: the last tooth's right side up to the top, the
  // top edge back in 79 steps, and down the first tooth's left side.
  const int xr = x->back();
  for (int i = 0; i < 80; ++i) {
    x->push_back(xr - (xr - 100) * i / 79);
    y->push_back(top);
  }
}

}  // namespace

int main() {
  const BenchDir dir;
  if (!dir.ok()) return 1;
  const double page = timed(200, [] {
    const int x[4] = {0, 2969, 2969, 0}, y[4] = {0, 0, 2099, 2099};
    areaf(x, y, 4);
  });
  std::vector<int> cx, cy;
  comb(&cx, &cy);
  const double concave =
      timed(50, [&] { areaf(cx.data(), cy.data(), static_cast<int>(cx.size())); });
  std::printf("%-34s %10s\n", "fill", "seconds");
  std::printf("%-34s %10.4f\n", "full page, pattern 16", page);
  std::printf("%-34s %10.4f\n", "concave, 10000 vertices, pattern 16", concave);
  return 0;
}
