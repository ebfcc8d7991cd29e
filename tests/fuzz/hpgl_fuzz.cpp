// Fuzz target of kordrv_nw's HPGL reader: both passes, drawing into the
// in-memory raster.
#include "fuzz_plot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzzplot::plot(kordrv::hpg001, data, size);
}
