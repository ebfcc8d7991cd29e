// The device dispatcher and the line encoders of the text formats.
//
// xjdraw is the one point through which every line reaches a device: it
// counts the vector, scales the point by xscale, applies the device's
// orientation and y direction, and hands a finished point to the back end
// of the device's family. The back ends here only encode:
//   VORMIX     ten-character real items, eight to a line: coordinates as
//              fractions of the longer page side (origin lower left), pen
//              items 2.0/3.0 when the pen changes, colour items 10..99.
//   HPGL       "PD"/"PU" x,y; instructions without blanks, "SP" n; colours.
//   PRESCRIBE  "MAP "/"DAP " x, y; in printer dots, origin upper left.
//   Tektronix  graph-mode address bytes, 10-bit (1024 x 792) or 12-bit
//              extended addressing (4096 x 3072), only changed bytes on draws.
// The CGM and PostScript polylines are encoded in line_cgm.cpp and
// line_psc.cpp.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"
#include "devices/window.h"
#include "devices/raster.h"

namespace {

// Most fill lines of one box on the line devices.
constexpr float kMaxBoxLines = 32768.0f;

constexpr unsigned char kGS = 0x1D;  // graph mode: vectors
constexpr unsigned char kFS = 0x1C;  // point plot mode
constexpr unsigned char kUS = 0x1F;  // alpha mode
constexpr unsigned char kESC = 0x1B;

PenTap g_tap = nullptr;

// Tektronix 10-bit address tables.
unsigned char g_hix[1024], g_lox[1024], g_hiy[792], g_loy[792];

// Dot patterns of Tektronix and PRESCRIBE boxes: 8 rows of 8 dots, the most
// significant bit is the leftmost dot.
const unsigned char kBoxPatterns[10][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00, 0x20, 0x00, 0x00, 0x04, 0x00},
    {0x80, 0x08, 0x00, 0x00, 0x40, 0x04, 0x00, 0x00},
    {0x80, 0x10, 0x02, 0x00, 0x20, 0x00, 0x08, 0x01},
    {0x80, 0x10, 0x02, 0x40, 0x08, 0x01, 0x20, 0x04},
    {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

// v + 0.5 truncated toward zero, saturated into the int range (NaN gives 0),
// so that no point can cause an undefined conversion.
int rnd(float v) { return trunc_int(static_cast<double>(v) + 0.5); }

int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

int mod_pos(int c, int m) { return ((c % m) + m) % m; }

void put(const char *s, int n) { qqsbuf(s, n); }

// Two-digit texts "00".."99".
struct DigitPairs {
  char d[200];
  constexpr DigitPairs() : d() {
    for (int i = 0; i < 100; ++i) {
      d[2 * i] = static_cast<char>('0' + i / 10);
      d[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// Writes the ten-character VORMIX item "%10.7f" of a value into out. A
// float times 1e7 is exact in double, so rounding it to the nearest integer
// (an exact half to the even neighbour, as the C formatter does) gives the
// same digits; values of 100 and more, and negative ones, take the C
// formatter, which may need more than ten characters. Returns the length.
int vormix_text(float value, char *out) {
  const double v = static_cast<double>(value) * 1e7;
  if (v >= 0.0 && v < 999999999.5) {
    uint32_t q = static_cast<uint32_t>(v);
    const double frac = v - static_cast<double>(q);
    if (frac > 0.5 || (frac == 0.5 && (q & 1u))) ++q;
    const uint32_t ip = q / 10000000u;
    const uint32_t f = q % 10000000u;
    const uint32_t r = f % 1000000u;
    out[0] = ip >= 10 ? static_cast<char>('0' + ip / 10) : ' ';
    out[1] = static_cast<char>('0' + ip % 10);
    out[2] = '.';
    out[3] = static_cast<char>('0' + f / 1000000u);
    std::memcpy(out + 4, kPairs.d + 2 * (r / 10000u), 2);
    std::memcpy(out + 6, kPairs.d + 2 * ((r / 100u) % 100u), 2);
    std::memcpy(out + 8, kPairs.d + 2 * (r % 100u), 2);
    return 10;
  }
  char buf[64];
  const int len = std::snprintf(buf, sizeof buf, "%10.7f", static_cast<double>(value));
  std::memcpy(out, buf, static_cast<size_t>(len));
  return len;
}

void vormix_item(float value) {
  char item[64];
  put(item, vormix_text(value, item));
}

// A coordinate pair, kept within the page square (never "-0.0000000"), and
// the pen item when the pen changed. The values are fractions of the page,
// so every item has ten characters.
// "%10.7f" of a fraction v in 0..1: " 0." and seven digits, or
// " 1.0000000"; the rounding as in vormix_text.
void fraction_text(float v, char *out) {
  const double d = static_cast<double>(v) * 1e7;
  uint32_t q = static_cast<uint32_t>(d);
  const double frac = d - static_cast<double>(q);
  if (frac > 0.5 || (frac == 0.5 && (q & 1u))) ++q;
  out[0] = ' ';
  out[1] = q >= 10000000u ? '1' : '0';
  out[2] = '.';
  if (q >= 10000000u) q = 0;
  const uint32_t hi = q / 10000u, lo = q % 10000u;  // 3 and 4 digits
  out[3] = static_cast<char>('0' + hi / 100u);
  std::memcpy(out + 4, kPairs.d + 2 * (hi % 100u), 2);
  std::memcpy(out + 6, kPairs.d + 2 * (lo / 100u), 2);
  std::memcpy(out + 8, kPairs.d + 2 * (lo % 100u), 2);
}

void vormix_point(float x, float y, int ipen) {
  x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
  y = y > 0.0f ? (y < 1.0f ? y : 1.0f) : 0.0f;
  const bool pen_item = ipen != g_ivray.ilstpn;
  const int count = pen_item ? 3 : 2;
  char local[30];
  char *items = qqsres(10 * count);  // straight into the line when it fits
  char *out = items ? items : local;
  fraction_text(x, out);
  fraction_text(y, out + 10);
  if (pen_item) {
    std::memcpy(out + 20, ipen == 2 ? " 2.0000000" : " 3.0000000", 10);
    g_ivray.ilstpn = ipen;
  }
  if (!items) qqsitm(local, count, 10);
}

void vormix_colour(int n) {
  const int k = n == 0 ? 256 : n;
  const int q = (k - 1) / 89;
  const int r = k - 89 * q;
  for (int i = 0; i < q; ++i) vormix_item(99.0f);
  vormix_item(static_cast<float>(9 + r));
}

void hpgl_point(int x, int y, int ipen) {
  char item[32];
  std::snprintf(item, sizeof item, "%s%8d,%8d;", ipen == 2 ? "PD" : "PU", x, y);
  put(item, dsblnk(item, 20));
}

void prescribe_point(int x, int y, int ipen) {
  char a[16], b[16];
  put(ipen == 2 ? "DAP " : "MAP ", 4);
  put(a, std::snprintf(a, sizeof a, "%4d,", x));
  put(b, std::snprintf(b, sizeof b, "%4d;", y));
}

// Device point of a Tektronix device, clamped into its address range.
void tek_map(float x, float y, int *ix, int *iy) {
  const float s = g_xvray.xscale;
  const Ivray &iv = g_ivray;
  const bool turned = is_tek12(iv.idevic) ? iv.nypage >= iv.nxpage : iv.ipgmod == 1;
  if (turned) {
    *ix = rnd(y * s);
    *iy = rnd(x * s);
  } else {
    *ix = rnd(x * s);
    *iy = rnd((static_cast<float>(iv.nypage) - y) * s);
  }
  if (is_tek12(iv.idevic)) {
    *ix = clampi(*ix, 0, 4095);
    *iy = clampi(*iy, 0, 3071);
  } else {
    *ix = clampi(*ix, 0, 1023);
    *iy = clampi(*iy, 0, 791);
  }
}

void tek_point(int ix, int iy, int ipen) {
  if (is_tek12(g_ivray.idevic)) {
    dtdr12(ix, iy, ipen);
  } else {
    dtdraw(ix, iy, ipen);
  }
}

// HPGL device point for the mapping of the current device.
void hpgl_map(float x, float y, int *ix, int *iy) {
  const float s = g_xvray.xscale;
  const Ivray &iv = g_ivray;
  if (iv.idevic == 401) {
    if (iv.ipgmod == 1) {
      *ix = rnd(y * s);
      *iy = rnd(x * s);
      return;
    }
  } else if (iv.nypage >= iv.nxpage) {
    *ix = rnd((static_cast<float>(iv.nypage) - y) * s);
    *iy = rnd((static_cast<float>(iv.nxpage) - x) * s);
    return;
  }
  *ix = rnd(x * s);
  *iy = rnd((static_cast<float>(iv.nypage) - y) * s);
}

// Pixel of a plot point on a window or raster: X = round(x s), Y =
// round(y s), or on a turned page X = round(y s), Y = round((nxpage - x) s);
// kept inside the picture (nwinw by nwinh), whose drawing routines do not
// check.
void pixel_map(float x, float y, int *ix, int *iy) {
  const float s = g_xvray.xscale;
  const Ivray &iv = g_ivray;
  if (iv.ipgmod == 1) {
    *ix = rnd(y * s);
    *iy = rnd((static_cast<float>(iv.nxpage) - x) * s);
  } else {
    *ix = rnd(x * s);
    *iy = rnd(y * s);
  }
  *ix = clampi(*ix, 0, iv.nwinw - 1);
  *iy = clampi(*iy, 0, iv.nwinh - 1);
}

// The start of the next raster line.
int g_raster_x = 0, g_raster_y = 0;

bool ps_turned() { return g_ivray.nxpage > g_ivray.nypage && g_ivray.ipgmod != 2; }

}  // namespace

void qqxtap(PenTap tap) { g_tap = tap; }

void xjdraw(float x, float y, int ipen) {
  if (g_tap) g_tap(x, y, ipen);
  Ivray &iv = g_ivray;
  iv.nplvec += 1;
  const int dev = iv.idevic;
  const float s = g_xvray.xscale;
  if (is_window(dev)) {
    int ix, iy;
    pixel_map(x, y, &ix, &iy);
    qqwdrw(&ix, &iy, &ipen);
  } else if (is_tektronix(dev)) {
    int ix, iy;
    tek_map(x, y, &ix, &iy);
    tek_point(ix, iy, ipen);
  } else if (is_vormix(dev) || is_cgm(dev)) {
    float px, py;
    if (iv.ipgmod == 1) {
      px = (y + g_xvray.xpgoff) * s;
      py = x * s;
    } else {
      px = (x + g_xvray.xpgoff) * s;
      py = (static_cast<float>(iv.nypage) - y) * s;
    }
    if (is_vormix(dev)) {
      vormix_point(px, py, ipen);
    } else {
      drwcgm(px, py, ipen);
    }
  } else if (is_prescribe(dev)) {
    prescribe_point(rnd(x * s), rnd(y * s), ipen);
  } else if (is_hpgl(dev)) {
    int ix, iy;
    hpgl_map(x, y, &ix, &iy);
    hpgl_point(ix, iy, ipen);
  } else if (is_postscript(dev)) {
    if (ps_turned()) {
      drwpsc(y * s, x * s, ipen);
    } else {
      drwpsc(x * s, (static_cast<float>(iv.nypage) - y) * s, ipen);
    }
  } else if (is_raster(dev)) {
    int ix, iy;
    pixel_map(x, y, &ix, &iy);
    if (ipen == 2) qqvlin(&g_raster_x, &g_raster_y, &ix, &iy);
    g_raster_x = ix;
    g_raster_y = iy;
  }
  // Above 700 nothing is drawn.
}

void dtdraw(int ix, int iy, int ipen) {
  unsigned char *old = g_control.ctkold;
  if (ipen != 2 && ipen != 3) {
    for (int x = 0; x < 1024; ++x) {
      g_hix[x] = static_cast<unsigned char>(32 + x / 32);
      g_lox[x] = static_cast<unsigned char>(64 + x % 32);
    }
    for (int y = 0; y < 792; ++y) {
      g_hiy[y] = static_cast<unsigned char>(32 + y / 32);
      g_loy[y] = static_cast<unsigned char>(96 + y % 32);
    }
    return;
  }
  ix = clampi(ix, 0, 1023);
  iy = clampi(iy, 0, 791);
  const unsigned char hiy = g_hiy[iy], loy = g_loy[iy], hix = g_hix[ix], lox = g_lox[ix];
  if (ipen == 3) {
    old[2] = hiy;
    old[3] = loy;
    old[4] = hix;
    old[5] = lox;
    put(reinterpret_cast<const char *>(old + 1), 5);
    return;
  }
  char b[4];
  int n = 0;
  if (hiy != old[2]) b[n++] = static_cast<char>(hiy);
  if (loy != old[3] || hix != old[4]) b[n++] = static_cast<char>(loy);
  if (hix != old[4]) b[n++] = static_cast<char>(hix);
  b[n++] = static_cast<char>(lox);
  put(b, n);
  old[2] = hiy;
  old[3] = loy;
  old[4] = hix;
  old[5] = lox;
}

void gtk12b(int ix, int iy, unsigned char *hix, unsigned char *lox, unsigned char *hiy,
            unsigned char *loy, unsigned char *extra) {
  ix = clampi(ix, 0, 4095);
  iy = clampi(iy, 0, 3071);
  *hiy = static_cast<unsigned char>(32 + iy / 128);
  *extra = static_cast<unsigned char>(96 + 4 * (iy % 4) + ix % 4);
  *loy = static_cast<unsigned char>(96 + (iy / 4) % 32);
  *hix = static_cast<unsigned char>(32 + ix / 128);
  *lox = static_cast<unsigned char>(64 + (ix / 4) % 32);
}

void dtdr12(int ix, int iy, int ipen) {
  unsigned char *old = g_control.ctkold;
  unsigned char hix, lox, hiy, loy, ext;
  gtk12b(ix, iy, &hix, &lox, &hiy, &loy, &ext);
  if (ipen == 2) {
    char b[5];
    int n = 0;
    if (hiy != old[2]) b[n++] = static_cast<char>(hiy);
    if (ext != old[3]) b[n++] = static_cast<char>(ext);
    if (loy != old[4] || hix != old[5] || ext != old[3]) b[n++] = static_cast<char>(loy);
    if (hix != old[5]) b[n++] = static_cast<char>(hix);
    b[n++] = static_cast<char>(lox);
    put(b, n);
  }
  old[2] = hiy;
  old[3] = ext;
  old[4] = loy;
  old[5] = hix;
  old[6] = lox;
  if (ipen != 2) put(reinterpret_cast<const char *>(old + 1), 6);
}

void qqsclr(int n) {
  Ivray &iv = g_ivray;
  const int dev = iv.idevic;
  if (is_window(dev)) {
    qqwclr(&n);
  } else if (is_metafile(dev)) {
    if (n == iv.icurcl) return;
    if (is_vormix(dev)) {
      vormix_colour(n);
    } else if (is_cgm(dev)) {
      drwcgm(0.0f, 0.0f, 999);
      const char elem[4] = {0x50, static_cast<char>(0x81), static_cast<char>(n & 0xFF), 0x00};
      put(elem, 4);
    }
  } else if (is_hpgl(dev)) {
    if (n == iv.icurcl) return;
    char item[16];
    std::snprintf(item, sizeof item, "SP%5d;", n);
    put(item, dsblnk(item, static_cast<int>(std::strlen(item))));
  } else if (is_postscript(dev)) {
    drwpsc(0.0f, 0.0f, 999);
    int r, g, b;
    gbyt03(g_cycles.ivltab[n & 0xFF], &r, &g, &b);
    char item[32];
    const int len = std::snprintf(item, sizeof item, "%3d %3d %3d f ", r, g, b);
    qpsbuf(item, len);
  } else if (is_raster(dev)) {
    qqvclr(&n);
  }
  iv.icurcl = n;
}

void setclr(int n) {
  if (jqqlev(1, 3, "setclr") != 0) return;
  if (jqqval(n, 0, 255) != 0) return;
  qqstrk();
  qqsclr(n);
}

void dbox(int x1, int y1, int x2, int y2, int c) {
  Ivray &iv = g_ivray;
  qqstrk();
  x1 += iv.nxorig;
  x2 += iv.nxorig;
  y1 += iv.nyorig;
  y2 += iv.nyorig;
  x1 = x1 > iv.nclpwn[1] ? x1 : iv.nclpwn[1];
  y1 = y1 > iv.nclpwn[2] ? y1 : iv.nclpwn[2];
  x2 = x2 < iv.nclpwn[3] ? x2 : iv.nclpwn[3];
  y2 = y2 < iv.nclpwn[4] ? y2 : iv.nclpwn[4];
  if (x2 < x1 || y2 < y1) return;

  const int dev = iv.idevic;
  const float s = g_xvray.xscale;
  const float fx1 = static_cast<float>(x1), fy1 = static_cast<float>(y1);
  const float fx2 = static_cast<float>(x2), fy2 = static_cast<float>(y2);
  if (is_tektronix(dev)) {
    const int p = mod_pos(c, 10);
    if (p == 0) return;
    int ax, ay, bx, by;
    tek_map(fx1, fy1, &ax, &ay);
    tek_map(fx2, fy2, &bx, &by);
    const int a = ax < bx ? ax : bx, a2 = ax < bx ? bx : ax;
    const int b = ay < by ? ay : by, b2 = ay < by ? by : ay;
    g_control.ctkold[1] = kFS;
    const char fs = static_cast<char>(kFS);
    put(&fs, 1);
    const unsigned char *pat = kBoxPatterns[p];
    for (int j = b; j <= b2; ++j) {
      const unsigned char row = pat[(j - b) % 8];
      for (int i = a; i <= a2; ++i) {
        if (row & (0x80 >> ((i - a) % 8))) {
          iv.nplvec += 1;
          tek_point(i, j, 2);
        }
      }
    }
    const char us = static_cast<char>(kUS);
    put(&us, 1);
    g_control.ctkold[1] = kGS;
  } else if (is_metafile(dev) || is_hpgl(dev)) {
    setclr(c);
    xjdraw(fx1, fy1, 3);
    xjdraw(fx2, fy1, 2);
    // Lines 1.4 units apart; a box so high that it would need more than
    // kMaxBoxLines of them gets that many, spread evenly (denser than any
    // device shows).
    const float gap = std::fmax(1.4f, (fy2 - fy1) / kMaxBoxLines);
    bool right = true;  // the pen stands at the right edge
    for (int k = 1;; ++k) {
      const float y = fy1 + gap * static_cast<float>(k);
      if (!(y <= fy2)) break;
      if (right) {
        xjdraw(fx2, y, 2);
        xjdraw(fx1, y, 2);
      } else {
        xjdraw(fx1, y, 2);
        xjdraw(fx2, y, 2);
      }
      right = !right;
    }
  } else if (is_prescribe(dev)) {
    const int p = mod_pos(c, 10);
    if (p == 0) return;
    const int ax = rnd(fx1 * s), ay = rnd(fy1 * s);
    const int bx = rnd(fx2 * s), by = rnd(fy2 * s);
    const unsigned char *pat = kBoxPatterns[p];
    char buf[64];
    put(buf, std::snprintf(buf, sizeof buf, "MAP %4d,%4d; ", ax, ay));
    put(buf, std::snprintf(buf, sizeof buf, "FPAT %3d,%3d,%3d,%3d,%3d,%3d,%3d,%3d; ", pat[0],
                           pat[1], pat[2], pat[3], pat[4], pat[5], pat[6], pat[7]));
    put(buf, std::snprintf(buf, sizeof buf, "BLK %4d,%4d;", bx - ax + 1, by - ay + 1));
  } else if (is_postscript(dev)) {
    int r, g, b;
    gbyt03(g_cycles.ivltab[mod_pos(c, 256)], &r, &g, &b);
    int ax, ay, bx, by;
    if (ps_turned()) {
      ax = rnd(fy1 * s);
      ay = rnd(fx1 * s);
      bx = rnd(fy2 * s);
      by = rnd(fx2 * s);
    } else {
      ax = rnd(fx1 * s);
      ay = rnd((static_cast<float>(iv.nypage) - fy1) * s);
      bx = rnd(fx2 * s);
      by = rnd((static_cast<float>(iv.nypage) - fy2) * s);
    }
    char buf[96];
    const int len = std::snprintf(buf, sizeof buf, "%5d %5d %5d %5d %3d %3d %3d e ", ax, ay, bx,
                                  by, r, g, b);
    qpsbuf(buf, len);
  } else if (is_window(dev) || is_raster(dev)) {
    // On a turned page the corners are taken so that the first is the
    // upper left one.
    int ax, ay, bx, by;
    if (iv.ipgmod == 1) {
      pixel_map(fx2, fy1, &ax, &ay);
      pixel_map(fx1, fy2, &bx, &by);
    } else {
      pixel_map(fx1, fy1, &ax, &ay);
      pixel_map(fx2, fy2, &bx, &by);
    }
    const int k = mod_pos(c, 256);
    if (is_window(dev)) {
      const int w = bx - ax + 1, h = by - ay + 1;
      qqwfll(&ax, &ay, &w, &h, &k);
    } else {
      qqvfll(&ax, &ay, &bx, &by, &k);
    }
  }
}

void erase() {
  if (jqqlev(1, 3, "erase") != 0) return;
  qqstrk();
  if (is_window(g_ivray.idevic)) {
    // The window is erased in colour 0, then the colour is selected again.
    const int background = 0;
    qqwclr(&background);
    qqwers();
    qqwclr(&g_ivray.icurcl);
  } else if (is_tektronix(g_ivray.idevic)) {
    const char seq[3] = {static_cast<char>(kFS), static_cast<char>(kESC), 0x0C};
    put(seq, 3);
  } else if (is_raster(g_ivray.idevic)) {
    qqvers();
  }
}
