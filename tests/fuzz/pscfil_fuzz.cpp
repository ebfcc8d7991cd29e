// Fuzz target of kordrv_nw's PostScript rewriter pscfil, which reads a named
// file and writes a versioned output file: each input is written to one
// file in a private directory of the run, and the rewriter runs with that
// directory as its working directory, so that its output (out.psc, or a
// versioned name) lands there; every file but the input is removed after
// each run. The working directory is changed only around the call, so that
// the fuzzer's own relative paths (the corpus) keep their meaning.
//
// The first six bytes of an input are the options of the run, within the
// ranges that the program accepts; the rest is the PostScript file:
//   byte 0: bits 0-2 the first page (P=), bits 3-5 the number of pages
//           (N=), bit 6 a printer origin, bit 7 a printer page;
//   byte 1: the scaling factor (S=);
//   bytes 2, 3: the origin, bytes 4, 5: the page (of a device.dat record).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "korval.h"
#include "kordrv_nw.h"
#include "work_dir.h"

namespace {

constexpr const char *kInput = "input.psc";

using fuzzdir::files_of;

const std::string &work_dir() {
  static const fuzzdir::WorkDir dir("pscfil");
  return dir.name;
}

// A signed value of a byte: -128 and 127 stand for the limits of the
// program's range, the others for steps of 40 plot units.
int origin(uint8_t b) {
  const int v = static_cast<int8_t>(b);
  if (v == -128) return -1000000;
  if (v == 127) return 1000000;
  return v * 40;
}

int page_side(uint8_t b) { return b == 255 ? 1000000 : 1 + b * 40; }

float scale(uint8_t b) {
  static const float kEdges[8] = {1.0f, 1.0005f, 0.5f, 2.0f, 1e-6f, 1000.0f, 0.999f, 0.01f};
  return b < 8 ? kEdges[b] : static_cast<float>(b) / 25.5f;
}

// True when the text begins with n lines of at most 82 characters (the
// line end included) and without a zero byte.
bool short_lines(const uint8_t *text, size_t size, int n) {
  size_t pos = 0;
  for (int k = 0; k < n; ++k) {
    size_t len = 0;
    while (pos < size && text[pos] != '\n') {
      if (text[pos] == 0) return false;
      ++pos;
      ++len;
    }
    if (pos == size || len + 1 > 82) return false;
    ++pos;
  }
  return true;
}

bool third_line_names_creator(const std::string &name) {
  std::FILE *fp = std::fopen((work_dir() + "/" + name).c_str(), "r");
  if (!fp) return false;
  std::string line;
  int lines = 0;
  for (int c; lines < 3 && (c = std::fgetc(fp)) != EOF;) {
    if (c == '\n') {
      ++lines;
    } else if (lines == 2) {
      line += static_cast<char>(c);
    }
  }
  std::fclose(fp);
  return line.find("%%Creator: KORVAL") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6) return 0;
  static const bool ready = [] {
    korlog("none");
    return true;
  }();
  (void)ready;
  const std::string input = work_dir() + "/" + kInput;
  std::FILE *fp = std::fopen(input.c_str(), "wb");
  if (!fp) std::abort();
  if (size > 6 && std::fwrite(data + 6, 1, size - 6, fp) != size - 6) std::abort();
  std::fclose(fp);

  static const int kFirst[8] = {1, 1, 2, 3, 0, 5, 1000000000, 2};
  static const int kCount[8] = {0, 0, 1, 2, 3, 1000000000, 1, 0};
  kordrv::Driver d;
  d.cfil = kInput;
  d.cout = "out.psc";
  d.npage1 = kFirst[data[0] & 7];
  d.npages = kCount[(data[0] >> 3) & 7];
  d.ihwori = (data[0] >> 6) & 1;
  d.ihwpag = data[0] >> 7;
  d.xsclfc = scale(data[1]);
  d.nhwxor = d.ihwori ? origin(data[2]) : 0;
  d.nhwyor = d.ihwori ? origin(data[3]) : 0;
  d.nhwxpg = d.ihwpag ? page_side(data[4]) : 0;
  d.nhwypg = d.ihwpag ? page_side(data[5]) : 0;

  const int here = open(".", O_RDONLY | O_DIRECTORY);
  if (here < 0 || chdir(work_dir().c_str()) != 0) std::abort();
  const int r = kordrv::pscfil(d);
  if (fchdir(here) != 0) std::abort();
  close(here);

  // A rewrite that succeeded has written one file, the one it reports, and
  // that file is again one of the library's: its third line names the
  // creator (where the input's first two lines are whole lines that the
  // rewriter reads in one piece).
  int outputs = 0;
  bool found = false;
  for (const std::string &f : files_of(work_dir())) {
    if (f == kInput) continue;
    ++outputs;
    if (f == d.cout) {
      found = true;
      if (r == 0 && short_lines(data + 6, size - 6, 2) && !third_line_names_creator(f)) {
        std::abort();
      }
    }
    std::remove((work_dir() + "/" + f).c_str());
  }
  if (r == 0 && (!found || outputs != 1)) std::abort();
  return 0;
}
