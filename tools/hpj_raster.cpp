// korhpj's rasterisers: the vector buffer becomes a printer file for HP PCL
// raster printers (one to four colour planes, compression mode 1, a
// programmed palette) or for Epson FX 8-pin printers (column graphics).
//
// The picture is scaled and centred on the printable area, wide pictures
// are turned, and the page is rasterised in bands of at most 400000 16-bit
// words: for every band the whole vector buffer is read again. A line's
// dots are those of one Bresenham walk from end to end; a band plots the
// dots of its own rows only (each row's first dot is found in closed form),
// so the picture does not depend on where the bands begin.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "hpj_unx.h"

namespace korhpj {
namespace {

constexpr long kMaxBands = 4096;
constexpr int kMaxEpsonColumns = 65535;
const char kEsc = 0x1B;

struct Printer {
  int planes, resx, resy, maxx, maxy;
};
const Printer kPcl[5] = {{1, 300, 300, 2352, 3200},
                         {1, 300, 300, 2352, 3200},
                         {3, 180, 180, 1440, 1920},
                         {4, 150, 150, 1200, 1600},
                         {4, 90, 90, 720, 960}};
const Printer kFx[3] = {
    {1, 120, 72, 944, 792}, {1, 120, 216, 944, 2376}, {1, 240, 216, 1888, 2376}};

// Palettes in the printer's units (0..100), red, green and blue per index.
const int kVl8[8][3] = {{90, 88, 85}, {4, 4, 6},    {51, 8, 14}, {3, 26, 22},
                        {4, 4, 29},   {89, 83, 13}, {2, 22, 64}, {53, 5, 25}};
const int kSmal16[3][16] = {{90, 4, 53, 3, 4, 89, 63, 2, 53, 29, 12, 24, 12, 12, 15, 43},
                            {88, 4, 8, 26, 4, 83, 20, 22, 5, 57, 38, 5, 39, 8, 16, 43},
                            {85, 6, 14, 22, 29, 13, 15, 64, 25, 28, 14, 31, 73, 10, 18, 45}};
const int kRain16[3][16] = {{90, 13, 13, 0, 0, 0, 0, 0, 0, 43, 75, 100, 100, 100, 100, 4},
                            {88, 0, 0, 14, 44, 72, 100, 100, 100, 100, 100, 95, 63, 32, 0, 4},
                            {85, 27, 87, 100, 100, 100, 97, 67, 3, 0, 0, 0, 0, 0, 0, 6}};
const int kSpec16[3][16] = {{90, 100, 62, 25, 0, 0, 0, 0, 0, 6, 46, 84, 100, 100, 100, 4},
                            {88, 0, 0, 0, 15, 52, 92, 100, 100, 100, 100, 100, 77, 40, 0, 4},
                            {85, 100, 100, 100, 100, 100, 100, 71, 31, 0, 0, 0, 0, 0, 0, 6}};
const int kGrey16[3][16] = {{90, 4, 8, 15, 23, 31, 38, 46, 54, 61, 69, 76, 84, 92, 96, 4},
                            {88, 4, 8, 15, 23, 31, 38, 46, 54, 61, 69, 76, 84, 92, 96, 4},
                            {85, 4, 8, 15, 23, 31, 38, 46, 54, 61, 69, 76, 84, 92, 96, 6}};
const int kMap8[8] = {1, 2, 3, 4, 5, 2, 6, 7};

// The picture on the page.
struct Layout {
  bool turned = false;
  float dx = 0.0f, dy = 0.0f;  // dots per buffer unit
  int nx = 1, ny = 1;          // the extent, at least 1
  int columns = 0;             // dots of a row, left margin included
  int rows = 0;                // rows of the picture
  int left = 0, top = 0;       // margins in dots
};

// Scale, turn and size of the picture (steps shared by both printers).
Layout layout(const Run &r, bool pcl, const Printer &p) {
  Layout g;
  g.nx = std::max(nxres(), 1);
  g.ny = std::max(nyres(), 1);
  const float xpag = r.ipag == 1 ? r.xpag / 200.0f : 17.78f;
  const float ypag = r.ipag == 1 ? r.ypag / 200.0f : 25.4f;
  g.turned = r.irotmd == 1 || (r.irotmd == 0 && g.nx > g.ny);
  const float fx = static_cast<float>(g.nx), fy = static_cast<float>(g.ny);
  float s = g.turned ? std::min(ypag / fx, xpag / fy) : std::min(xpag / fx, ypag / fy);
  if (pcl) {
    if (r.isclmd != 1) s = std::min(s, r.xsclfc / 200.0f);
  } else {
    if (r.isclmd != 1) s = std::min(s, 0.005f);
    s *= r.xsclfc;
  }
  g.dx = s * static_cast<float>(p.resx) / 2.54f;
  g.dy = s * static_cast<float>(p.resy) / 2.54f;
  const double cw = g.turned ? g.ny : g.nx, ch = g.turned ? g.nx : g.ny;
  const double cols = static_cast<double>(g.dx) * cw + 1.5,
               rws = static_cast<double>(g.dy) * ch + 1.5;
  g.columns = cols < 1e9 ? static_cast<int>(cols) : 1000000000;
  g.rows = rws < 1e9 ? static_cast<int>(rws) : 1000000000;
  g.left = std::max(0, (p.maxx - g.columns) / 2);
  g.columns += g.left;
  g.top = (p.maxy - g.rows) / 2;
  return g;
}

// The dot of a buffer point.
void dot_of(const Layout &g, int x, int y, int &c, int &r) {
  if (!g.turned) {
    c = static_cast<int>(g.dx * static_cast<float>(x) + 0.5f);
    r = static_cast<int>(g.dy * static_cast<float>(g.ny - y) + 0.5f);
  } else {
    c = static_cast<int>(g.dx * static_cast<float>(g.ny - y) + 0.5f);
    r = static_cast<int>(g.dy * static_cast<float>(g.nx - x) + 0.5f);
  }
}

// floor(a / b) for b > 0.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The dots of the Bresenham line from (c1, r1) to (c2, r2) whose rows lie
// in g0..g1, walked by a cursor: at(c, r) places it on the band's first dot,
// step_c(sx) and step_r(sy) move it by a column or a row, put() draws the
// dot under it. Along the major axis the walk's minor offset after j steps
// is floor((2 minor j + major) / (2 major)), so the first dot of the band is
// found without walking to it.
template <typename Cursor>
void band_line(int c1, int r1, int c2, int r2, int g0, int g1, Cursor &cur) {
  if (std::max(r1, r2) < g0 || std::min(r1, r2) > g1) return;
  const int64_t dx = std::abs(static_cast<int64_t>(c2) - c1);
  const int64_t dy = std::abs(static_cast<int64_t>(r2) - r1);
  const int sx = c1 > c2 ? -1 : 1, sy = r1 > r2 ? -1 : 1;
  // Row offsets from r1 that lie in the band.
  int64_t kmin = sy > 0 ? g0 - static_cast<int64_t>(r1) : static_cast<int64_t>(r1) - g1;
  int64_t kmax = sy > 0 ? g1 - static_cast<int64_t>(r1) : static_cast<int64_t>(r1) - g0;
  kmin = std::max<int64_t>(kmin, 0);
  kmax = std::min(kmax, dy);
  if (kmin > kmax) return;
  if (dx >= dy) {
    if (dx == 0) {
      cur.at(c1, r1);
      cur.put();
      return;
    }
    // The first step whose row offset reaches kmin.
    int64_t j = dy == 0 ? 0 : std::max<int64_t>(0, -floor_div(dx - 2 * dx * kmin, 2 * dy));
    const int64_t num = 2 * dy * j + dx;
    int64_t k = num / (2 * dx), rem = num % (2 * dx);
    cur.at(c1 + sx * j, r1 + sy * k);
    for (; j <= dx && k <= kmax; ++j) {
      cur.put();
      cur.step_c(sx);
      rem += 2 * dy;
      if (rem >= 2 * dx) {
        rem -= 2 * dx;
        ++k;
        cur.step_r(sy);
      }
    }
  } else {
    int64_t j = kmin;
    const int64_t num = 2 * dx * j + dy;
    const int64_t k = num / (2 * dy);
    int64_t rem = num % (2 * dy);
    cur.at(c1 + sx * k, r1 + sy * j);
    for (; j <= kmax; ++j) {
      cur.put();
      cur.step_r(sy);
      rem += 2 * dx;
      if (rem >= 2 * dy) {
        rem -= 2 * dy;
        cur.step_c(sx);
      }
    }
  }
}

// A cursor by column and row, for lines that may leave the bitmap: every
// dot is checked by plot(c, r).
template <typename Plot>
struct DotCursor {
  Plot plot;
  int64_t c = 0, r = 0;
  void at(int64_t cc, int64_t rr) {
    c = cc;
    r = rr;
  }
  void step_c(int sx) { c += sx; }
  void step_r(int sy) { r += sy; }
  void put() { plot(c, r); }
};

// A cursor by word index and bit, for lines whose columns all lie in the
// bitmap (the rows are the band's by the walk's own limits): the hot path
// of a picture of lines. put(i, m) draws the bit m of word i.
template <typename Put>
struct BitCursor {
  Put put_bit;
  int64_t stride, g0;
  int64_t i = 0;
  unsigned m = 0;
  void at(int64_t c, int64_t r) {
    i = (r - g0) * stride + (c >> 4);
    m = 0x8000u >> (c & 15);
  }
  void step_c(int sx) {
    if (sx > 0) {
      m >>= 1;
      if (m == 0) {
        m = 0x8000u;
        ++i;
      }
    } else {
      m <<= 1;
      if (m == 0x10000u) {
        m = 1;
        --i;
      }
    }
  }
  void step_r(int sy) { i += sy * stride; }
  void put() { put_bit(i, m); }
};

// A band bitmap of rows of planes x words (bit 15 of a plane's first word
// is its leftmost dot) and the pass over the vector buffer that fills it.
struct Band {
  int planes = 1, wordp = 0, columns = 0;
  long rows = 0;
  std::vector<uint16_t> bits;
  int sel[4] = {1, 0, 0, 0};  // plane selection: set (1) or clear (0)
  long words() const { return static_cast<long>(planes) * wordp; }
  uint16_t *row(long r) { return bits.data() + r * words(); }
  // Sets (or, where the plane selection says so, clears) the bit m of word
  // i of the first plane and the same bit of the other planes.
  void paint(int64_t i, unsigned m) {
    uint16_t *w = bits.data() + i;
    for (int p = 0; p < planes; ++p, w += wordp) {
      if (sel[p]) {
        *w = static_cast<uint16_t>(*w | m);
      } else {
        *w = static_cast<uint16_t>(*w & ~m);
      }
    }
  }
  // The dot (c, r) of the picture, where it lies in the band (rows g0...).
  void plot(int64_t c, int64_t r, int g0) {
    if (c < 0 || c >= columns) return;
    const int64_t rr = r - g0;
    if (rr < 0 || rr >= rows) return;
    paint(rr * words() + (c >> 4), 0x8000u >> (c & 15));
  }
  // One pass over the vector buffer for the rows g0..g1 of the picture.
  void fill(const Layout &g, int g0, int g1, int ncolours, int nclrtb) {
    std::fill(bits.begin(), bits.end(), 0);
    sel[0] = 1;
    sel[1] = sel[2] = sel[3] = 0;
    bool have = false;
    int c0 = 0, r0 = 0;
    for (;;) {
      int x, y, code;
      rdbuf(&x, &y, &code);
      if (code == 999) break;
      if (code == 3 || code == 2) {
        int c, r;
        dot_of(g, x, y, c, r);
        c += g.left;
        if (code == 2) {
          if (!have) {
            c0 = c;
            r0 = r;
          }
          if (std::min(c0, c) >= 0 && std::max(c0, c) < columns && g1 - g0 < rows) {
            uint16_t *const base = bits.data();
            if (planes == 1 && sel[0]) {
              auto set = [base](int64_t i, unsigned m) { base[i] |= static_cast<uint16_t>(m); };
              BitCursor<decltype(set)> cur{set, words(), g0};
              band_line(c0, r0, c, r, g0, g1, cur);
            } else {
              auto paint = [this](int64_t i, unsigned m) { this->paint(i, m); };
              BitCursor<decltype(paint)> cur{paint, words(), g0};
              band_line(c0, r0, c, r, g0, g1, cur);
            }
          } else {
            auto dot = [this, g0](int64_t pc, int64_t pr) { plot(pc, pr, g0); };
            DotCursor<decltype(dot)> cur{dot};
            band_line(c0, r0, c, r, g0, g1, cur);
          }
        }
        c0 = c;
        r0 = r;
        have = true;
      } else if (code == 4 && ncolours > 2) {
        int idx = hpjclr(x, ncolours, nclrtb);
        for (int p = 0; p < 4; ++p) {
          sel[p] = idx % 2 != 0 ? 1 : 0;
          idx /= 2;
        }
      }
    }
  }
};

// Allocates the band bitmap; false after a message.
bool make_band(Band &b, long band_rows, const char *who) {
  try {
    b.rows = band_rows;
    b.bits.assign(static_cast<size_t>(band_rows * b.words()), 0);
  } catch (const std::bad_alloc &) {
    std::printf(" <<<< Not enough memory in %s!\n", who);
    return false;
  }
  return true;
}

void put_big_endian(const uint16_t *w, int n, unsigned char *out) {
  for (int i = 0; i < n; ++i) {
    out[2 * i] = static_cast<unsigned char>(w[i] >> 8);
    out[2 * i + 1] = static_cast<unsigned char>(w[i] & 0xFF);
  }
}

void pcl(std::FILE *out, const char *fmt, int v) {
  std::fputc(kEsc, out);
  std::fprintf(out, fmt, v);
}

// The palette of a printer of ncolours colours.
void hpjvlt(std::FILE *out, const Run &r, int ncolours) {
  for (int i = 0; i < ncolours; ++i) {
    int rgb[3];
    if (r.nclrtb == -1) {
      for (int k = 0; k < 3; ++k) {
        const float *t = k == 0 ? r.vlt.xred : (k == 1 ? r.vlt.xgreen : r.vlt.xblue);
        const float c = i < r.vlt.nentry ? std::clamp(t[i], 0.0f, 1.0f) : 0.0f;
        const int v = static_cast<int>(255.0f * c + 0.5f);
        rgb[k] = static_cast<int>(static_cast<float>(v) / 2.55f + 0.5f);
      }
    } else if (ncolours == 8) {
      for (int k = 0; k < 3; ++k) rgb[k] = kVl8[i][k];
    } else {
      const int(*t)[16] = kRain16;  // RAIN, RRAI and VGA
      if (r.nclrtb == 0) t = kSmal16;
      if (r.nclrtb == 2 || r.nclrtb == 5) t = kSpec16;
      if (r.nclrtb == 3 || r.nclrtb == 6) t = kGrey16;
      const int j = r.nclrtb >= 4 && r.nclrtb <= 6 ? 15 - i : i;
      for (int k = 0; k < 3; ++k) rgb[k] = t[k][j];
    }
    pcl(out, "*v%dA", rgb[0]);
    pcl(out, "*v%dB", rgb[1]);
    pcl(out, "*v%dC", rgb[2]);
    pcl(out, "*v%dI", i);
  }
}

// Band height in rows for rows of row_words words, a multiple of unit;
// 0 after a message when the picture cannot be rasterised in bands.
long band_rows(long row_words, long unit, long band_words, const Layout &g, const char *who) {
  const long rows = row_words > 0 ? (band_words / row_words) / unit * unit : 0;
  if (rows < 1 || (g.rows + rows - 1) / rows > kMaxBands) {
    std::printf(" <<<< The picture is too large for %s (%d by %d dots)!\n", who, g.columns, g.rows);
    return 0;
  }
  return rows;
}

}  // namespace

int newbuf(const unsigned char *src, int len, unsigned char *dst) {
  if (len <= 0) return 0;
  int n = 0, count = 0;
  unsigned char cur = src[0];
  for (int i = 1; i < len; ++i) {
    if (src[i] == cur && count <= 254) {
      ++count;
    } else {
      dst[n++] = static_cast<unsigned char>(count);
      dst[n++] = cur;
      cur = src[i];
      count = 0;
    }
  }
  dst[n++] = static_cast<unsigned char>(count);
  dst[n++] = cur;
  return n;
}

int hpjclr(int n, int ncolours, int nclrtb) {
  if (ncolours == 8) {
    if (nclrtb == -1) return n % 8;
    if (n <= 0) return 0;
    const int m = n % 8 == 0 ? 8 : n % 8;
    return kMap8[m - 1];
  }
  if (ncolours == 16) {
    if (nclrtb == -1 || nclrtb == 0) return n % 16;
    if (n <= 0) return 0;
    if (n == 255) return 15;
    const int m = n % 256;
    if (m == 0) return 15;
    return static_cast<int>((m - 1) * 13.0 / 253.0 + 1.0 + 0.5);
  }
  return 1;
}

int hpjfil(const Run &r, std::FILE *out, long band_words) {
  if (r.ndev < 601 || r.ndev > 605) {
    std::printf(" <<<< Not allowed device number %d in HPJFIL\n", r.ndev);
    return 1;
  }
  const Printer &p = kPcl[r.ndev - 601];
  const int ncolours = 1 << p.planes;
  Layout g = layout(r, true, p);
  if (g.columns > 16 * kBandWords) {
    std::printf(" <<<< The picture is too large for HPJFIL (%d by %d dots)!\n", g.columns, g.rows);
    return 1;
  }
  g.columns = (g.columns + 15) / 16 * 16;
  Band b;
  b.planes = p.planes;
  b.wordp = g.columns / 16;
  b.columns = g.columns;
  const long rows = band_rows(b.words(), 1, band_words, g, "HPJFIL");
  if (rows == 0 || !make_band(b, rows, "HPJFIL")) return 1;
  std::vector<unsigned char> bytes(static_cast<size_t>(2 * b.wordp)),
      packed(static_cast<size_t>(4 * b.wordp));

  if (r.ndev != 601) pcl(out, "*r%dS", g.columns);
  pcl(out, "*t%dR", p.resx);
  if (p.planes > 1) pcl(out, "*r%dU", p.planes);
  if (ncolours > 2) hpjvlt(out, r, ncolours);
  if (r.ndev == 602) pcl(out, "*b%dM", 1);
  pcl(out, "*r%dA", 0);
  for (int i = 0; i < g.top; ++i) pcl(out, "*b%dW", 0);
  for (long g0 = 0; g0 < g.rows; g0 += rows) {
    const long g1 = std::min<long>(g0 + rows - 1, g.rows - 1);
    b.fill(g, static_cast<int>(g0), static_cast<int>(g1), ncolours, r.nclrtb);
    for (long rr = 0; rr <= g1 - g0; ++rr) {
      const uint16_t *w = b.row(rr);
      if (std::all_of(w, w + b.words(), [](uint16_t v) { return v == 0; })) {
        pcl(out, "*b%dW", 0);
        continue;
      }
      for (int pl = 0; pl < p.planes; ++pl) {
        put_big_endian(w + pl * b.wordp, b.wordp, bytes.data());
        if (r.ndev == 602) {
          const int n = newbuf(bytes.data(), 2 * b.wordp, packed.data());
          pcl(out, "*b%dW", n);
          std::fwrite(packed.data(), 1, static_cast<size_t>(n), out);
        } else {
          pcl(out, p.planes == 1 ? "*b%dW" : "*b%dV", 2 * b.wordp);
          std::fwrite(bytes.data(), 1, bytes.size(), out);
        }
      }
      if (p.planes > 1) pcl(out, "*b%dW", 0);
    }
  }
  std::fputc(kEsc, out);
  std::fputs("*rB", out);
  return 0;
}

int fxfil(const Run &r, std::FILE *out, long band_words) {
  if (r.ndev < 701 || r.ndev > 703) {
    std::printf(" <<<< Not allowed device number in FXFIL!\n");
    return 1;
  }
  const Printer &p = kFx[r.ndev - 701];
  // FX81 prints eight rows a line; the 216-dpi printers print 24 rows in
  // three interleaved passes of the head (rows j, j + 3, ..., j + 21).
  const int group = r.ndev == 701 ? 8 : 24;
  Layout g = layout(r, false, p);
  if (g.columns > kMaxEpsonColumns) {
    std::printf(" <<<< The picture is too large for FXFIL (%d by %d dots)!\n", g.columns, g.rows);
    return 1;
  }
  if (g.columns % 2 == 1) ++g.columns;
  g.rows = (g.rows + group - 1) / group * group;
  g.top = std::max(0, (p.maxy - g.rows) / 2) / group * group;
  Band b;
  b.wordp = (g.columns + 15) / 16;
  b.columns = g.columns;
  const long rows = band_rows(b.words(), group, band_words, g, "FXFIL");
  if (rows == 0 || !make_band(b, rows, "FXFIL")) return 1;
  std::vector<unsigned char> line(static_cast<size_t>(g.columns));
  const char graphics = r.ndev == 703 ? 'Z' : 'L';
  auto advance = [&](int n) { std::fprintf(out, "%c%c%c", kEsc, 'J', n); };

  std::fputc(0x0D, out);
  for (int i = 0; i < g.top / group; ++i) advance(24);
  for (long g0 = 0; g0 < g.rows; g0 += rows) {
    const long g1 = std::min<long>(g0 + rows - 1, g.rows - 1);
    b.fill(g, static_cast<int>(g0), static_cast<int>(g1), 2, r.nclrtb);
    for (long top = 0; top + group - 1 <= g1 - g0; top += group) {
      const uint16_t *first = b.row(top);
      if (std::all_of(first, first + group * b.words(), [](uint16_t v) { return v == 0; })) {
        advance(24);
        continue;
      }
      const int passes = group / 8;
      for (int pass = 0; pass < passes; ++pass) {
        // Column bytes: the most significant bit is the top pin.
        bool any = false;
        for (int c = 0; c < g.columns; ++c) {
          unsigned char v = 0;
          for (int pin = 0; pin < 8; ++pin) {
            const uint16_t *w = b.row(top + pass + pin * passes);
            if (w[c >> 4] & (0x8000u >> (c & 15)))
              v = static_cast<unsigned char>(v | (0x80 >> pin));
          }
          line[static_cast<size_t>(c)] = v;
          any = any || v != 0;
        }
        const int step = passes == 1 ? 24 : (pass < passes - 1 ? 1 : 22);
        if (any) {
          std::fprintf(out, "%c%c%c%c", kEsc, graphics, g.columns % 256, g.columns / 256);
          std::fwrite(line.data(), 1, line.size(), out);
          std::fputc(0x0D, out);
        }
        advance(step);
      }
    }
  }
  std::fputc(0x0C, out);
  return 0;
}

}  // namespace korhpj
