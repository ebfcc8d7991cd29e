// Fuzz target of the window device's image-file reader: wimage in an X11
// window, which reads a "!Bitmap" file (a window dump, or an image file of
// the raster device) into the window. The target is built once per display
// depth (KORVAL_FUZZ_DEPTH: 24, 16 or 8), starts its own Xvfb of that depth,
// which ends with the target even when the target crashes, and keeps one
// window of 64 by 48 pixels open for all inputs; each input is the file. An
// X protocol error would end the process through Xlib's default handler,
// which the fuzzer reports as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/kernel.h"
#include "korval.h"
#include "work_dir.h"
#include "x11_xvfb.h"

#ifndef KORVAL_FUZZ_DEPTH
#define KORVAL_FUZZ_DEPTH 24
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzzdir::WorkDir dir("window_dump");
  static const bool ready = [] {
    setenv("KORVAL", dir.name.c_str(), 1);
    if (!x11test::use_server(KORVAL_FUZZ_DEPTH)) std::abort();  // no Xvfb: nothing to test
    korlog("none");
    metafl("XWIN");
    winsiz(64, 48);
    korini();
    unit(0);
    return true;
  }();
  (void)ready;
  const std::string file = dir.name + "/in.img";
  std::FILE *fp = std::fopen(file.c_str(), "wb");
  if (!fp) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, fp) != size) std::abort();
  std::fclose(fp);
  wimage(file.c_str());
  return 0;
}
