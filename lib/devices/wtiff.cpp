// The TIFF reader: draws a TIFF file of the layout that rtiff writes into
// the current picture and takes its colour map as the colour table; tifwin
// restricts it to a window of the file.
//
// The reader trusts nothing of the file: it accepts only the little-endian
// form with 11 directory entries and no further directory, needs a width
// and a height of 1 to 65535, skips the strip arrays, and reads the colour
// map and the rows that follow it directly. A file that ends early stops
// the reader with warning 56 after the rows that were complete.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/blocks.h"
#include "devices/raster.h"

namespace {

uint32_t get16(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

bool read_exact(std::FILE *fp, void *buf, size_t n) { return std::fread(buf, 1, n, fp) == n; }

// Reports a warning under this routine's name (the colour table and pixel
// access in between name their own routines).
void warn(int n) {
  jqqlev(0, 3, "wtiff");
  warnin(n);
}

// The width and height from the header and the directory; false when the
// file is not of the accepted layout.
bool read_directory(std::FILE *fp, uint32_t *w, uint32_t *h) {
  unsigned char head[10];
  if (!read_exact(fp, head, 4) || head[0] != 'I') return false;
  // The directory offset (bytes 4-7) is not used: the directory follows.
  if (!read_exact(fp, head + 4, 6) || get16(head + 8) != kTiffEntries) return false;
  *w = *h = 0;
  for (int i = 0; i < kTiffEntries; ++i) {
    unsigned char e[12];
    if (!read_exact(fp, e, sizeof e)) return false;
    const uint32_t tag = get16(e);
    if (tag == 256) *w = get16(e + 8);
    if (tag == 257) *h = get16(e + 8);
  }
  unsigned char link[4];
  if (!read_exact(fp, link, 4) || link[0] || link[1] || link[2] || link[3]) return false;
  return *w >= 1 && *h >= 1;
}

// The colour map as the colour table: each 16-bit value v becomes v / 65535.
bool read_colour_map(std::FILE *fp) {
  unsigned char *raw = static_cast<unsigned char *>(qqvalc(kTiffMapBytes, 1));
  float *rgb = static_cast<float *>(qqvalc(768, sizeof(float)));
  bool ok = raw && rgb;
  if (!ok) {
    warn(53);
  } else if (!read_exact(fp, raw, kTiffMapBytes)) {
    warn(56);
    ok = false;
  } else {
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<float>(get16(raw + 2 * i)) / 65535.0f;
    myvlt(rgb, rgb + 256, rgb + 512, 256);
  }
  std::free(raw);
  std::free(rgb);
  return ok;
}

void draw_rows(std::FILE *fp, uint32_t w, uint32_t h) {
  const Ivray &iv = g_ivray;
  // Rows to read, first row and column drawn and the count per row, in
  // 64-bit arithmetic: the window comes from the caller.
  long long rows = h, y0 = 0, x0 = 0, n = w;
  if (iv.itifwn == 1) {
    y0 = iv.ntifwn[2];
    const long long end = y0 + iv.ntifwn[4];
    rows = end < static_cast<long long>(h) ? end : h;
    x0 = iv.ntifwn[1];
    n = x0 + iv.ntifwn[3] <= static_cast<long long>(w) ? iv.ntifwn[3] : w - x0;
  }
  unsigned char *row = static_cast<unsigned char *>(qqvalc(w, 1));
  if (!row) {
    warn(53);
    return;
  }
  imgini();
  if (g_ivray.imgmod != 1) {
    std::free(row);
    return;
  }
  for (long long i = 0; i < rows; ++i) {
    if (!read_exact(fp, row, w)) {
      warn(56);
      break;
    }
    if (i < y0 || n <= 0) continue;
    const long long py = i + iv.ntifoy - y0;
    if (py < 0 || py > 2147483647LL) continue;
    wpxrow(row + x0, iv.ntifox, static_cast<int>(py), static_cast<int>(n));
  }
  imgfin();
  std::free(row);
}

}  // namespace

void wtiff(const char *file) {
  if (jqqlev(1, 3, "wtiff") != 0) return;
  if (is_file_or_terminal(g_ivray.idevic)) {
    warnin(40);
    return;
  }
  if (!imgpic("wtiff")) return;
  std::FILE *fp = file ? std::fopen(file, "rb") : nullptr;
  if (!fp) {
    warnc1(36, file ? file : "");
    return;
  }
  uint32_t w = 0, h = 0;
  if (!read_directory(fp, &w, &h)) {
    warnc1(56, file);
  } else if (std::fseek(fp, 6L * static_cast<long>(h), SEEK_CUR) != 0) {
    warnc1(56, file);
  } else if (read_colour_map(fp)) {
    draw_rows(fp, w, h);
  }
  std::fclose(fp);
}

void tifwin(int nx, int ny, int nw, int nh) {
  chkini("tifwin");
  if (nx < 0 || ny < 0) {
    warni1(2, nx < ny ? nx : ny);
    return;
  }
  if (nw < 1 || nh < 1) {
    warni1(2, nw < nh ? nw : nh);
    return;
  }
  Ivray &iv = g_ivray;
  iv.ntifwn[1] = nx;
  iv.ntifwn[2] = ny;
  iv.ntifwn[3] = nw;
  iv.ntifwn[4] = nh;
  iv.itifwn = 1;
}
