// Shared part of the plot-file fuzz targets: runs one of kordrv_nw's
// readers on an input held in memory, the way the program re-plots a file.
// Pass 1 finds the page; when it succeeds the library opens the in-memory
// raster (VIRT, no file) on that page and pass 2 draws into it.
//
// The CGM word reader ends the process at the end of its file; through the
// library's seam the harness turns that into an exception, so that a short
// file is an ordinary outcome and not a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/kernel.h"
#include "korval.h"
#include "kordrv_nw.h"

namespace fuzzplot {

struct CgmEnd {};

[[noreturn]] inline void cgm_end() { throw CgmEnd{}; }

// Opens the input for reading; an empty input reads as an empty file.
inline std::FILE *open_input(const uint8_t *data, size_t size) {
  if (size == 0) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<uint8_t *>(data), size, "rb");
}

// One reader pass; false when the reader failed or its input ended early.
inline bool pass(kordrv::Reader reader, const uint8_t *data, size_t size, int *w, int *h, int n) {
  std::FILE *fp = open_input(data, size);
  if (!fp) return false;
  int r = 1;
  try {
    r = reader(fp, w, h, n);
  } catch (const CgmEnd &) {
    r = 1;
  }
  std::fclose(fp);
  return r == 0;
}

// The run of one input: before() is called on the defaults, after the page
// and the raster are chosen and before the library is opened (the options
// that the program sets at this point, such as a window size); after() once
// the library is open, before pass 2 (colour tables, the font).
template <typename Before, typename After>
int plot(kordrv::Reader reader, const uint8_t *data, size_t size, Before before, After after) {
  static const bool ready = [] {
    qqcgmh(cgm_end);
    korlog("none");  // no usage log
    return true;
  }();
  (void)ready;
  int w = 0, h = 0;
  if (!pass(reader, data, size, &w, &h, 1)) return 0;
  if (w < 0 || h < 0) return 0;  // the program refuses such a page
  qqpset();                      // every input starts from the defaults
  if (w >= 1 && h >= 1) page(w, h);
  metafl("VIRT");
  before();
  korini();
  unit(0);  // no closing report
  after();
  pass(reader, data, size, &w, &h, 2);
  korfin();
  return 0;
}

inline int plot(kordrv::Reader reader, const uint8_t *data, size_t size) {
  const auto nothing = [] {};
  return plot(reader, data, size, nothing, nothing);
}

}  // namespace fuzzplot
