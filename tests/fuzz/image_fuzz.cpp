// Fuzz target of the library's image-file reader: wimage on the in-memory
// raster device, which reads a "!Bitmap" file into the raster. The first
// two bytes of an input choose the raster's width and height (10 to 73
// pixels each, so that files of the raster's size and of other sizes are
// both met); the rest is the file.
//
// Check: a file that does not begin with "!Bitmap" leaves the raster as it
// was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "korval.h"
#include "work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  static fuzzdir::WorkDir dir("image");
  static const bool ready = [] {
    setenv("KORVAL", dir.name.c_str(), 1);
    korlog("none");
    return true;
  }();
  (void)ready;
  const std::string file = dir.name + "/in.img";
  std::FILE *fp = std::fopen(file.c_str(), "wb");
  if (!fp) std::abort();
  if (size > 2 && std::fwrite(data + 2, 1, size - 2, fp) != size - 2) std::abort();
  std::fclose(fp);

  const int w = 10 + data[0] % 64, h = 10 + data[1] % 64;
  qqpset();
  metafl("VIRT");
  winsiz(w, h);
  korini();
  unit(0);
  std::vector<unsigned char> before(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::vector<unsigned char> after(before.size());
  imgini();
  wpixel(1, 1, 77);
  wpixel(w - 1, h - 1, 200);
  rpixls(before.data(), 0, 0, w, h);
  imgfin();
  wimage(file.c_str());
  imgini();
  rpixls(after.data(), 0, 0, w, h);
  imgfin();
  const bool magic = size >= 2 + 7 && std::memcmp(data + 2, "!Bitmap", 7) == 0;
  if (!magic && before != after) std::abort();
  korfin();
  return 0;
}
