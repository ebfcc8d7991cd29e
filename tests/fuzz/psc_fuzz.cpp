// Fuzz target of kordrv_nw's PostScript re-interpreter: both passes, drawing
// into the in-memory raster, with the image data of the image tools' files
// replayed into its image layer.
//
// The first four bytes of an input are the options of the run, the rest is
// the PostScript file:
//   byte 0: bits 0-1 the first page (1, 2, 3 or 0), bits 2-3 the number of
//           pages (0 = all, 1, 2 or 1e9), bit 4 a colour table was given,
//           bits 5-7 its number (0..7);
//   byte 1: bit 0 the input counts as an image file (the program then sets
//           the raster to the image size it found and full colour), bit 1
//           the table is an 8-entry table of a V= file (number -1);
//   bytes 2, 3: the raster width and height of an image file, 1..2000. The
//           program takes them from the first lines of the file and the
//           replay from the line before the image operator, so any pair is
//           possible.
#include <cstddef>
#include <cstdint>

#include "fuzz_plot.h"

namespace {

constexpr const char *kTables[8] = {"SMAL", "RAIN", "SPEC", "GREY", "RRAI", "RSPE", "RGRE", "VGA"};

// 0..127 one by one, then in steps up to 2000.
int raster_side(uint8_t b) { return b < 128 ? b + 1 : 128 + (b - 128) * (2000 - 128) / 127; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  kordrv::Driver d;
  d.ndev = 601;  // a raster device (TIFF), which takes images as well
  static const int kFirst[4] = {1, 2, 3, 0};
  static const int kCount[4] = {0, 1, 2, 1000000000};
  d.npage1 = kFirst[data[0] & 3];
  d.npages = kCount[(data[0] >> 2) & 3];
  d.iclrtb = (data[0] >> 4) & 1;
  d.nclrtb = data[0] >> 5;
  if (data[1] & 2) {
    d.nclrtb = -1;
    d.iclrtb = 1;
  }
  const bool image = (data[1] & 1) != 0;
  const int nw = raster_side(data[2]), nh = raster_side(data[3]);
  kordrv::pscset(d);
  return fuzzplot::plot(
      kordrv::psc001, data + 4, size - 4,
      [&] {
        if (image) {
          winsiz(nw, nh);
          clrmod("full");
        }
      },
      [&] {
        // The colour-table set-up of the program for a raster device.
        if (!image) {
          if (d.nclrtb == -1) {
            setvlt("small");
            for (int i = 0; i < 8; ++i) {
              setind(i, (i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f);
            }
          } else if (d.iclrtb == 1) {
            if (d.nclrtb != 1) setvlt(kTables[d.nclrtb]);
            if (d.nclrtb == 0) {
              setind(0, 1.0f, 1.0f, 1.0f);
              setind(1, 0.0f, 0.0f, 0.0f);
            }
          }
        }
        complx();
      });
}
