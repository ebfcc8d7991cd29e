// Throughput of the polyline pipeline: a million connected segments through
// strtqq/connqq to each file device, in a temporary directory. Prints the
// segments per second of each device.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "core/kernel.h"

namespace {

constexpr int kSegments = 1000000;

double run(const char *device) {
  metafl(device);
  korini();
  unit(0);  // no protocol box between the figures
  const auto t0 = std::chrono::steady_clock::now();
  strtqq(100.0f, 100.0f);
  for (int i = 1; i <= kSegments; ++i) {
    // A zig-zag that stays on the page, so that every segment is drawn.
    const float x = 100.0f + static_cast<float>(i % 2700);
    const float y = 100.0f + static_cast<float>((i * 7) % 1900);
    connqq(x, y);
  }
  qqstrk();
  const auto t1 = std::chrono::steady_clock::now();
  korfin();
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

// With arguments, only the devices named there are measured.
int main(int argc, char **argv) {
  // The files go to a temporary directory under TMPDIR (default /tmp).
  const BenchDir dir;
  if (!dir.ok()) return 1;
  std::vector<const char *> devices = {"POST", "VORM", "CGM", "HPGL", "KYOC", "TEKT", "LN03"};
  if (argc > 1) devices.assign(argv + 1, argv + argc);
  std::printf("%-6s %16s\n", "device", "segments/second");
  for (const char *dev : devices) {
    const double s = run(dev);
    std::printf("%-6s %16.0f\n", dev, kSegments / s);
  }
  return 0;
}
