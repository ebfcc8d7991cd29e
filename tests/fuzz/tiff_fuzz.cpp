// Fuzz target of the library's TIFF reader: wtiff on the in-memory raster
// device, on any file (kortif's own check of the layout does not come
// first, as it does in tif_fuzz). The first byte of an input chooses the
// raster's size, and with its bit 7 a window of the file (tifwin) from the
// next four bytes; the rest is the TIFF file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kernel.h"
#include "korval.h"
#include "work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 5) return 0;
  static fuzzdir::WorkDir dir("tiff");
  static const bool ready = [] {
    setenv("KORVAL", dir.name.c_str(), 1);
    korlog("none");
    return true;
  }();
  (void)ready;
  const std::string file = dir.name + "/in.tif";
  std::FILE *fp = std::fopen(file.c_str(), "wb");
  if (!fp) std::abort();
  if (size > 5 && std::fwrite(data + 5, 1, size - 5, fp) != size - 5) std::abort();
  std::fclose(fp);

  qqpset();
  metafl("VIRT");
  winsiz(10 + (data[0] & 7) * 9, 10 + (data[0] >> 3 & 15) * 5);
  clrmod("full");
  korini();
  unit(0);
  if (data[0] & 0x80) tifwin(data[1] % 40, data[2] % 40, 1 + data[3] % 80, 1 + data[4] % 80);
  wtiff(file.c_str());
  korfin();
  return 0;
}
