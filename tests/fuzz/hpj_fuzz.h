// Shared part of korhpj's fuzz targets: one of its readers fills the vector
// buffer from an input held in memory, then the rasteriser of a printer
// chosen by the input writes the picture to /dev/null, the way the program
// converts a file.
//
// The first two bytes of an input are the options of the run, the rest is
// the plot file:
//   byte 0: bits 0-2 the printer (PCL1..PCL5, FX81..FX83), bits 3-4 the
//           turn (automatic, ROT, NOR, automatic), bit 5 FULL, bits 6-7 the
//           colour table (RAIN, SMAL, RGRE, a V= table);
//   byte 1: bit 0 the buffer holds 30000 moves to (0, 0) before the file,
//           so that the file's triples go to the spill file; bits 1-3 the
//           scaling factor (S=); bits 4-6 the page (default or one of
//           H=, most of them small, so that a run is quick).
// The bands are small (kBandWords 16-bit words), so that a page takes
// several passes over the buffer.
//
// The spill file kor00000.buf is written to the working directory: the run
// changes to a private directory around each call only, so that the
// fuzzer's own relative paths (the corpus) keep their meaning, and the run
// ends with rmbuf(), which removes it.
//
// The CGM word reader ends the process at the end of its file; through the
// library's seam the harness turns that into an exception, so that a short
// file is an ordinary outcome and not a finding.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hpj_unx.h"
#include "core/kernel.h"
#include "work_dir.h"
#include "korval.h"

namespace fuzzhpj {

constexpr long kBandWords = 16000;

struct CgmEnd {};

[[noreturn]] inline void cgm_end() { throw CgmEnd{}; }

// The private working directory of the run, removed at the end (a spill
// file left open is closed and removed first).
struct WorkDir : fuzzdir::WorkDir {
  WorkDir() : fuzzdir::WorkDir("hpj") {}
  ~WorkDir() { korhpj::rmbuf(); }
};

inline const std::string &work_dir() {
  static const WorkDir dir;
  return dir.name;
}

// The options of bytes 0 and 1.
inline korhpj::Run options(uint8_t b0, uint8_t b1) {
  static const int kDevices[8] = {601, 602, 603, 604, 605, 701, 702, 703};
  static const int kTurns[4] = {0, 1, 2, 0};
  static const int kTables[4] = {1, 0, 6, -1};
  // Pages and scales keep the picture within about 80 cm: the work of a
  // run grows with the picture's dots times the passes over the buffer,
  // and a picture of metres is slow without being wrong.
  static const float kScales[8] = {1.0f, 0.5f, 2.0f, 1.0005f, 1e-6f, 0.999f, 0.01f, 0.1f};
  static const char *const kPages[8] = {nullptr,   "100,100", "0.1,5000", "4000,3000",
                                        "300,200", "50,80",   "20,20",    "600,10"};
  korhpj::Run r;
  r.ndev = kDevices[b0 & 7];
  r.irotmd = kTurns[(b0 >> 3) & 3];
  r.isclmd = (b0 >> 5) & 1;
  r.nclrtb = kTables[b0 >> 6];
  if (r.nclrtb == -1) {
    // A V= table of 5 entries, one of them out of 0..1.
    r.vlt.nentry = 5;
    for (int i = 0; i < 5; ++i) {
      r.vlt.xred[i] = 0.25f * static_cast<float>(i);
      r.vlt.xgreen[i] = 1.0f - 0.25f * static_cast<float>(i);
      r.vlt.xblue[i] = i == 3 ? 7.0f : 0.5f;
    }
  }
  r.xsclfc = kScales[(b1 >> 1) & 7];
  if (const char *page = kPages[(b1 >> 4) & 7]) {
    double w = 0.0, h = 0.0;
    if (korhpj::qqgval(page, &w, &h) != 0) std::abort();
    r.xpag = static_cast<float>(2.0 * w);
    r.ypag = static_cast<float>(2.0 * h);
    r.ipag = 1;
  }
  return r;
}

// One run of a reader on the plot file of an input.
inline int convert(int (*reader)(std::FILE *), const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  static const bool ready = [] {
    qqcgmh(cgm_end);
    korlog("none");
    return true;
  }();
  (void)ready;
  const korhpj::Run r = options(data[0], data[1]);
  const int here = open(".", O_RDONLY | O_DIRECTORY);
  if (here < 0 || chdir(work_dir().c_str()) != 0) std::abort();

  korhpj::clrbuf();
  if (data[1] & 1) {
    for (int i = 0; i < 30000; ++i) {
      if (!korhpj::wtbuf(0, 0, 3)) std::abort();
    }
  }
  std::FILE *fp = size > 2 ? fmemopen(const_cast<uint8_t *>(data + 2), size - 2, "rb")
                           : std::fopen("/dev/null", "rb");
  if (!fp) std::abort();
  try {
    reader(fp);
  } catch (const CgmEnd &) {
  }
  std::fclose(fp);
  // A failed read leaves a part of the picture in the buffer: the
  // rasterisers must take any buffer, so it is rasterised as well.
  if (!korhpj::wtbuf(0, 0, 999)) std::abort();
  if ((data[1] & 1) && korhpj::spill_name().empty()) std::abort();
  std::FILE *out = std::fopen("/dev/null", "wb");
  if (!out) std::abort();
  if (r.ndev <= 605) {
    korhpj::hpjfil(r, out, kBandWords);
  } else {
    korhpj::fxfil(r, out, kBandWords);
  }
  std::fclose(out);
  korhpj::rmbuf();
  if (access("kor00000.buf", F_OK) == 0) std::abort();  // rmbuf left the spill file

  if (fchdir(here) != 0) std::abort();
  close(here);
  return 0;
}

}  // namespace fuzzhpj
