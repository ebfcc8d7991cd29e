// Shared helpers of the round-trip tests of kordrv_nw: readers of the
// judges' pictures (ghostscript, hp2xx, libtiff and PIL), decoders of the
// library's own image, Tektronix, VORMIX and CGM files, the comparison of
// two pictures in cells, and runners of plotgen and kordrv_nw.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cgm_walk.h"
#include "tool_run.h"

namespace roundtrip {

using tooltest::Result;
using tooltest::run;
using tooltest::shell;
using tooltest::slurp;

inline const char *kPlotgen = KORVAL_PLOTGEN;

constexpr int kCell = 16;
constexpr double kMinInk = 0.90;     // ink cells shared, over ink cells of either
constexpr double kMinColour = 0.90;  // shared ink cells of the same colour
constexpr double kMaxPixels = 0.03;  // ink pixels, relative difference

struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  bool empty() const { return w == 0 || h == 0; }
};

// ---------------------------------------------------------------------------
// Readers of the judges' pictures
// ---------------------------------------------------------------------------

// A binary PBM (P4), PGM (P5, 8 bits) or PPM (P6, 8 bits) file.
inline Picture read_pnm(const std::string &name) {
  Picture p;
  const std::string s = slurp(name);
  if (s.size() < 3 || s[0] != 'P' || (s[1] != '4' && s[1] != '5' && s[1] != '6')) return p;
  const char kind = s[1];
  size_t at = 2;
  long v[3] = {0, 0, 1};
  for (int i = 0; i < (kind == '4' ? 2 : 3); ++i) {
    while (at < s.size() && (std::isspace(static_cast<unsigned char>(s[at])) || s[at] == '#')) {
      if (s[at] == '#') {
        while (at < s.size() && s[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    v[i] = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])) && v[i] < 100000)
      v[i] = v[i] * 10 + (s[at++] - '0');
  }
  ++at;
  if (v[0] <= 0 || v[1] <= 0 || (kind != '4' && v[2] != 255)) return p;
  const int w = static_cast<int>(v[0]), h = static_cast<int>(v[1]);
  const size_t row = kind == '4' ? (w + 7) / 8 : kind == '5' ? w : 3 * static_cast<size_t>(w);
  if (s.size() < at + row * h) return p;
  p.w = w;
  p.h = h;
  p.px.resize(static_cast<size_t>(w) * h);
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[at + i]); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t r = static_cast<size_t>(y) * row;
      uint32_t c;
      if (kind == '4') {
        c = (byte(r + x / 8) >> (7 - x % 8)) & 1;
      } else if (kind == '5') {
        c = byte(r + x);
      } else {
        c = byte(r + 3 * x) << 16 | byte(r + 3 * x + 1) << 8 | byte(r + 3 * x + 2);
      }
      p.px[static_cast<size_t>(y) * w + x] = c;
    }
  }
  return p;
}

inline std::string q(const std::string &s) { return "'" + s + "'"; }

// PostScript: ghostscript's colour pixels at 100 dpi.
inline Picture render_ps(const std::string &file) {
  const std::string out = file + ".ppm";
  if (shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ppmraw -r100 -sOutputFile=" + q(out) + " " +
            q(file) + " >gs.log 2>&1") != 0) {
    ADD_FAILURE() << "ghostscript failed on " << file << ": " << slurp("gs.log");
    return {};
  }
  return read_pnm(out);
}

// HPGL: hp2xx's monochrome bitmap of the true plot size at 100 dpi.
inline Picture render_hpgl(const std::string &file) {
  const std::string out = file + ".pbm";
  if (shell("hp2xx -q -t -m pbm -d 100 -f " + q(out) + " " + q(file) + " >hp2xx.log 2>&1") != 0) {
    ADD_FAILURE() << "hp2xx failed on " << file << ": " << slurp("hp2xx.log");
    return {};
  }
  return read_pnm(out);
}

// TIFF: libtiff's tiffinfo must accept the file; PIL gives its palette
// indices, or with rgb the colours of its palette as 0xRRGGBB.
inline Picture render_tiff(const std::string &file, bool rgb = false) {
  if (shell("tiffinfo " + q(file) + " >tiffinfo.log 2>&1") != 0) {
    ADD_FAILURE() << "tiffinfo rejects " << file << ": " << slurp("tiffinfo.log");
    return {};
  }
  const std::string info = slurp("tiffinfo.log");
  EXPECT_EQ(info.find("rror"), std::string::npos) << info;
  EXPECT_NE(info.find("palette color"), std::string::npos) << info;
  const std::string out = file + (rgb ? ".ppm" : ".pgm");
  const std::string py =
      "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
      "assert im.mode == 'P', im.mode\nw, h = im.size\n"
      "if sys.argv[3] == 'rgb':\n"
      "  open(sys.argv[2], 'wb').write(b'P6\\n%d %d\\n255\\n' % (w, h) + "
      "im.convert('RGB').tobytes())\n"
      "else:\n"
      "  open(sys.argv[2], 'wb').write(b'P5\\n%d %d\\n255\\n' % (w, h) + im.tobytes())\n";
  tooltest::spit("tif2pgm.py", py);
  if (shell("/usr/bin/python3 tif2pgm.py " + q(file) + " " + q(out) + (rgb ? " rgb" : " index") +
            " >pil.log 2>&1") != 0) {
    ADD_FAILURE() << "PIL cannot read " << file << ": " << slurp("pil.log");
    return {};
  }
  return read_pnm(out);
}

// The library's "!Bitmap" image file: an 80-byte header of a text and nine
// numbers (width, height, depth, bytes per row, ...), then the rows of
// colour numbers.
inline Picture render_imag(const std::string &file) {
  Picture p;
  const std::string s = slurp(file);
  if (s.size() < 80 || s.compare(0, 20, "!Bitmap KORVAL VIRT ") != 0) {
    ADD_FAILURE() << file << " has no image header";
    return p;
  }
  const std::string head = s.substr(20, 60);
  long f[9];
  const char *c = head.c_str();
  for (long &v : f) {
    char *end;
    v = std::strtol(c, &end, 10);
    c = end;
  }
  const long w = f[0], h = f[1], depth = f[2], row = f[3];
  if (depth != 8 || w <= 0 || h <= 0 || row < w ||
      s.size() != 80 + static_cast<size_t>(row) * static_cast<size_t>(h)) {
    ADD_FAILURE() << file << ": header " << head << " does not fit " << s.size() << " bytes";
    return p;
  }
  p.w = static_cast<int>(w);
  p.h = static_cast<int>(h);
  p.px.resize(static_cast<size_t>(w) * h);
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      p.px[static_cast<size_t>(y * w + x)] = static_cast<unsigned char>(s[80 + y * row + x]);
  return p;
}

inline void put_line(Picture &p, int x0, int y0, int x1, int y1, uint32_t colour = 1) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x0 >= 0 && x0 < p.w && y0 >= 0 && y0 < p.h)
      p.px[static_cast<size_t>(y0) * p.w + x0] = colour;
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A Tektronix stream with 10-bit addresses (1024 by 792, y upwards): GS
// starts vectors whose first address is a move, FS plots points, US and
// ESC sequences leave graph mode. An address is HiY LoY HiX LoX, where a
// draw sends only the bytes that changed; a 0x20..0x3F byte is HiX right
// after LoY, else HiY, and LoX completes the address. The stream must
// begin with ESC FF (clear the screen) and GS.
inline Picture render_tek(const std::string &file) {
  Picture p;
  const std::string s = slurp(file);
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '\x0c' || s[2] != '\x1d') {
    ADD_FAILURE() << file << " does not begin with ESC FF GS";
    return p;
  }
  p.w = 1024;
  p.h = 792;
  p.px.assign(static_cast<size_t>(p.w) * p.h, 0);
  enum { kAlpha, kVector, kPoint } mode = kAlpha;
  bool dark = true, after_loy = false, esc = false;
  int hiy = 0, loy = 0, hix = 0, cx = 0, cy = 0, addresses = 0;
  for (unsigned char b : s) {
    if (esc) {
      esc = false;
      continue;
    }
    if (b == 0x1b) {
      esc = true;
    } else if (b == 0x1d) {
      mode = kVector;
      dark = true;
    } else if (b == 0x1c) {
      mode = kPoint;
    } else if (b == 0x1f) {
      mode = kAlpha;
    } else if (mode != kAlpha && b >= 0x20) {
      if (b < 0x40) {
        if (after_loy) {
          hix = b & 0x1f;
        } else {
          hiy = b & 0x1f;
        }
        after_loy = false;
      } else if (b >= 0x60) {
        loy = b & 0x1f;
        after_loy = true;
      } else {
        const int x = hix * 32 + (b & 0x1f), y = 791 - (hiy * 32 + loy);
        after_loy = false;
        ++addresses;
        if (mode == kPoint) {
          put_line(p, x, y, x, y);
        } else if (!dark) {
          put_line(p, cx, cy, x, y);
        }
        dark = false;
        cx = x;
        cy = y;
      }
    }
  }
  EXPECT_GT(addresses, 100) << file;
  return p;
}

// The lines of a CGM or VORMIX file drawn here, with their colour numbers,
// on a picture of the page (the default page unless given) at a third of a
// plot unit per pixel, y upwards in the files. The second conversion to PostScript judges these
// files through the driver's own readers, where a fault that a writer and a
// reader share (a turned axis, say) would cancel out; this picture does not
// depend on them.
class Vectors {
 public:
  explicit Vectors(double page_w = 2970, double page_h = 2100) {
    pic_.w = std::max(1, static_cast<int>(std::lround(page_w / 3.0)));
    pic_.h = std::max(1, static_cast<int>(std::lround(page_h / 3.0)));
    pic_.px.assign(static_cast<size_t>(pic_.w) * pic_.h, 256);  // 256: no line
  }
  void colour(int c) { colour_ = static_cast<uint32_t>(c); }
  void point(double x, double y, bool draw) {
    const int px = static_cast<int>(std::lround(x / 3.0));
    const int py = pic_.h - 1 - static_cast<int>(std::lround(y / 3.0));
    if (draw && have_) put_line(pic_, lx_, ly_, px, py, colour_);
    lx_ = px;
    ly_ = py;
    have_ = true;
  }
  const Picture &picture() const { return pic_; }

 private:
  Picture pic_;
  uint32_t colour_ = 1;
  int lx_ = 0, ly_ = 0;
  bool have_ = false;
};

// VORMIX: a header line with the page width and height in cm, then lines of
// items of ten characters: values below 2 are coordinates (x, then y) as
// fractions of the longer page side, 2.0 and 3.0 put the pen down and up for
// the pair just given, 9.0 ends the drawing, 99.0 adds 89 to the colour
// item that follows, and any other value v gives the colour v - 9 (256 is
// colour 0).
inline Picture decode_vormix(const std::string &file) {
  std::istringstream in(slurp(file));
  std::string line;
  if (!std::getline(in, line) || line.size() < 20) {
    ADD_FAILURE() << file << ": no VORMIX header";
    return {};
  }
  const double w = std::atof(line.substr(0, 10).c_str()) * 100.0;
  const double h = std::atof(line.substr(10, 10).c_str()) * 100.0;
  const double m = std::max(w, h);
  Vectors v(w, h);
  EXPECT_GT(m, 0.0) << file;
  double pair[2];
  int held = 0, acc = 0;
  bool down = false, ended = false;
  auto flush = [&] {
    if (held == 2) v.point(pair[0] * m, pair[1] * m, down);
    held = 0;
  };
  while (!ended && std::getline(in, line)) {
    for (size_t at = 0; at + 10 <= line.size() && !ended; at += 10) {
      const double item = std::atof(line.substr(at, 10).c_str());
      if (item < 2.0) {
        if (held == 2) flush();
        pair[held++] = item;
      } else if (item == 2.0 || item == 3.0) {
        down = item == 2.0;
      } else if (item == 9.0) {
        flush();
        ended = true;
      } else if (item == 99.0) {
        acc += 89;
      } else {
        flush();
        const int c = acc + static_cast<int>(item) - 9;
        v.colour(c == 256 ? 0 : c);
        acc = 0;
      }
    }
  }
  EXPECT_TRUE(ended) << file << ": no end item";
  return v.picture();
}

// CGM: the POLYLINE and LINE COLOUR elements, found with the test's own
// element walker; a VDC unit is 0.05 mm, from -32767 up. The page is given
// in plot units.
inline Picture decode_cgm(const std::string &file, double page_w = 2970, double page_h = 2100) {
  const CgmWalk walk = cgm_walk(slurp(file));
  if (!walk.ok) {
    ADD_FAILURE() << file << ": " << walk.error;
    return {};
  }
  Vectors v(page_w, page_h);
  for (const CgmElement &e : walk.elements) {
    if (e.is(5, 4) && !e.params.empty()) v.colour(e.params[0]);
    if (!e.is(4, 1)) continue;
    bool first = true;
    for (const auto &pt : cgm_points(e)) {
      v.point((pt.first + 32767) / 2.0, (pt.second + 32767) / 2.0, !first);
      first = false;
    }
  }
  return v.picture();
}

// ---------------------------------------------------------------------------
// Comparison in cells
// ---------------------------------------------------------------------------

inline uint32_t background(const Picture &p) {
  std::map<uint32_t, size_t> n;
  for (uint32_t c : p.px) ++n[c];
  return std::max_element(n.begin(), n.end(),
                          [](const auto &a, const auto &b) { return a.second < b.second; })
      ->first;
}

struct Cells {
  int cw = 0, ch = 0;
  std::vector<int> ink;          // 1 when the cell holds ink
  std::vector<uint32_t> colour;  // its most frequent ink value
};

inline Cells cells_of(const Picture &p, int w, int h, uint32_t bg) {
  Cells c;
  c.cw = (w + kCell - 1) / kCell;
  c.ch = (h + kCell - 1) / kCell;
  c.ink.assign(static_cast<size_t>(c.cw) * c.ch, 0);
  c.colour.assign(c.ink.size(), bg);
  for (int cy = 0; cy < c.ch; ++cy) {
    for (int cx = 0; cx < c.cw; ++cx) {
      std::map<uint32_t, int> n;
      for (int y = cy * kCell; y < std::min(h, (cy + 1) * kCell); ++y)
        for (int x = cx * kCell; x < std::min(w, (cx + 1) * kCell); ++x)
          if (p.at(x, y) != bg) ++n[p.at(x, y)];
      if (n.empty()) continue;
      const size_t i = static_cast<size_t>(cy) * c.cw + cx;
      c.ink[i] = 1;
      c.colour[i] = std::max_element(n.begin(), n.end(), [](const auto &a, const auto &b) {
                      return a.second < b.second;
                    })->first;
    }
  }
  return c;
}

struct Score {
  double ink = 0.0;     // shared ink cells over ink cells of either picture
  double colour = 0.0;  // shared ink cells whose colours agree
  int cells = 0;        // ink cells of the first picture
};

inline Score score(const Cells &a, const Cells &b) {
  Score s;
  int both = 0, either = 0, same = 0;
  for (size_t i = 0; i < a.ink.size(); ++i) {
    s.cells += a.ink[i];
    if (a.ink[i] || b.ink[i]) ++either;
    if (a.ink[i] && b.ink[i]) {
      ++both;
      if (a.colour[i] == b.colour[i]) ++same;
    }
  }
  s.ink = either ? static_cast<double>(both) / either : 0.0;
  s.colour = both ? static_cast<double>(same) / both : 0.0;
  return s;
}

enum class Warp { kNone, kMirror, kUpsideDown, kScaled };

inline Picture warp(const Picture &p, Warp how) {
  Picture o = p;
  const uint32_t bg = background(p);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      int sx = x, sy = y;
      if (how == Warp::kMirror) sx = p.w - 1 - x;
      if (how == Warp::kUpsideDown) sy = p.h - 1 - y;
      if (how == Warp::kScaled) {
        sx = static_cast<int>(x / 0.97);
        sy = static_cast<int>(y / 0.97);
      }
      o.px[static_cast<size_t>(y) * p.w + x] = sx < p.w && sy < p.h ? p.at(sx, sy) : bg;
    }
  }
  return o;
}

// The converted picture matches the direct one: the same size (to a pixel
// or two), the same background, nearly the same ink cells and, for a judge
// that shows colours, nearly the same colours. Mirrored, upside down or
// scaled, the direct picture itself must fail the same measure, which shows
// that the plot and the tolerance can tell such faults.
inline void expect_match(const Picture &direct, const Picture &conv, bool colours,
                         const std::string &what) {
  ASSERT_FALSE(direct.empty()) << what << ": no direct picture";
  ASSERT_FALSE(conv.empty()) << what << ": no converted picture";
  EXPECT_LE(std::abs(direct.w - conv.w), 2) << what << ": width " << direct.w << " / " << conv.w;
  EXPECT_LE(std::abs(direct.h - conv.h), 2) << what << ": height " << direct.h << " / " << conv.h;
  const uint32_t bg = background(direct);
  EXPECT_EQ(background(conv), bg) << what;
  const int w = std::min(direct.w, conv.w), h = std::min(direct.h, conv.h);
  const Cells d = cells_of(direct, w, h, bg);
  const Score s = score(d, cells_of(conv, w, h, bg));
  EXPECT_GT(s.cells, 200) << what << ": the direct picture is nearly empty";
  EXPECT_GE(s.ink, kMinInk) << what << ": ink cells agree " << s.ink;
  if (colours) {
    EXPECT_GE(s.colour, kMinColour) << what << ": colours agree " << s.colour;
  }
  for (Warp how : {Warp::kMirror, Warp::kUpsideDown, Warp::kScaled}) {
    const Score c = score(d, cells_of(warp(direct, how), w, h, bg));
    EXPECT_LT(c.ink, kMinInk) << what << ": a warped picture passes (" << static_cast<int>(how)
                              << ", " << c.ink << ")";
  }
  size_t ink_d = 0, ink_c = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ink_d += direct.at(x, y) != bg;
      ink_c += conv.at(x, y) != bg;
    }
  const double ratio = ink_d ? static_cast<double>(ink_c) / ink_d : 0.0;
  EXPECT_NEAR(ratio, 1.0, kMaxPixels) << what << ": ink pixels " << ink_c << " for " << ink_d;
  std::printf("%-14s cells %.3f colours %.3f pixels %.3f\n", what.c_str(), s.ink, s.colour, ratio);
}

// Writes the plot with plotgen on a device into a file; its reported name.
inline std::string plot(const std::string &device, const std::string &file) {
  const Result r = run(kPlotgen, {device, file});
  EXPECT_EQ(r.status, 0) << r.out;
  std::string name = r.out.substr(0, r.out.find('\n'));
  EXPECT_TRUE(tooltest::exists(name)) << device << ": " << r.out;
  return name;
}

// Converts a file with kordrv_nw; the name of the file that it reports.
inline std::string convert(const std::vector<std::string> &args) {
  const Result r = tooltest::kordrv(args);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string tag = "' file '";
  const size_t at = r.out.find(tag);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no output reported: " << r.out;
    return "";
  }
  const size_t from = at + tag.size();
  const std::string name = r.out.substr(from, r.out.find("' is created!", from) - from);
  EXPECT_TRUE(tooltest::exists(name)) << r.out;
  return name;
}

// The pen numbers of the HPGL drawing instructions, in order of appearance.
inline std::vector<int> hpgl_pens(const std::string &file) {
  std::vector<int> pens;
  const std::string s = slurp(file);
  int pen = 0;
  for (size_t at = 0; (at = s.find_first_of("SP", at)) != std::string::npos; ++at) {
    if (s.compare(at, 2, "SP") == 0) pen = std::atoi(s.c_str() + at + 2);
    if (s.compare(at, 2, "PD") == 0 && std::find(pens.begin(), pens.end(), pen) == pens.end())
      pens.push_back(pen);
  }
  std::sort(pens.begin(), pens.end());
  return pens;
}

// ---------------------------------------------------------------------------
// Comparison in the page frame (the round trips of PostScript files)
// ---------------------------------------------------------------------------
// A replayed PostScript page has the size of the file's BoundingBox, not
// that of the plot page, and every judge shows it at its own resolution.
// Both pictures are therefore compared on one grid of cells laid over the
// page (64 along its longer side): a pixel at (x, y) of a w by h picture
// falls into cell (x nx / w, y ny / h).

constexpr double kPsPoints = 0.14226378;  // points per 0.05 mm
constexpr int kFrameCells = 64;

// The page of a PostScript file of the library: its BoundingBox in points
// and whether it lies turned on the paper (a landscape page, "L").
struct PsPage {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool turned = false;
  // The page's width and height in plot units (0.1 mm), upright.
  double width() const { return (turned ? y2 - y1 : x2 - x1) / (2 * kPsPoints); }
  double height() const { return (turned ? x2 - x1 : y2 - y1) / (2 * kPsPoints); }
};

inline PsPage ps_page(const std::string &file) {
  PsPage pg;
  const std::vector<std::string> l = tooltest::lines_of(slurp(file));
  if (l.size() < 3 || std::sscanf(l[1].c_str(), "%%%%BoundingBox: %lf %lf %lf %lf", &pg.x1, &pg.y1,
                                  &pg.x2, &pg.y2) != 4) {
    ADD_FAILURE() << file << " has no BoundingBox";
    return pg;
  }
  pg.turned = l[2].find(" L") != std::string::npos;
  return pg;
}

// ghostscript's colour pictures of every page of a PostScript file on A4
// paper (595 by 842 points) at dpi.
inline std::vector<Picture> render_ps_pages(const std::string &file, int dpi) {
  std::vector<Picture> pages;
  shell("rm -f " + q(file) + ".page-*.ppm");
  if (shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ppmraw -r" + std::to_string(dpi) +
            " -dDEVICEWIDTHPOINTS=595 -dDEVICEHEIGHTPOINTS=842 -dFIXEDMEDIA -sOutputFile=" +
            q(file + ".page-%03d.ppm") + " " + q(file) + " >gs.log 2>&1") != 0) {
    ADD_FAILURE() << "ghostscript failed on " << file << ": " << slurp("gs.log");
    return pages;
  }
  for (int k = 1;; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, ".page-%03d.ppm", k);
    if (!tooltest::exists(file + name)) break;
    pages.push_back(read_pnm(file + name));
  }
  return pages;
}

// The page cut out of ghostscript's picture of the paper and turned
// upright: a turned page's plot x runs up the paper and its plot y to the
// right.
inline Picture upright(const Picture &paper, const PsPage &pg, int dpi) {
  Picture o;
  if (paper.empty()) return o;
  const double k = dpi / 72.0;
  // Lines along the page border lie on the box's edges: the cut keeps
  // every pixel that the box touches.
  const int c0 = static_cast<int>(std::floor(pg.x1 * k));
  const int c1 = static_cast<int>(std::ceil(pg.x2 * k));
  const int r0 = static_cast<int>(std::floor((842 - pg.y2) * k));
  const int r1 = static_cast<int>(std::ceil((842 - pg.y1) * k));
  const int cw = c1 - c0, ch = r1 - r0;
  if (cw <= 0 || ch <= 0) return o;
  o.w = pg.turned ? ch : cw;
  o.h = pg.turned ? cw : ch;
  o.px.resize(static_cast<size_t>(o.w) * o.h);
  for (int y = 0; y < o.h; ++y)
    for (int x = 0; x < o.w; ++x) {
      const int c = c0 + (pg.turned ? y : x), r = r0 + (pg.turned ? ch - 1 - x : y);
      o.px[static_cast<size_t>(y) * o.w + x] =
          c >= 0 && c < paper.w && r >= 0 && r < paper.h ? paper.at(c, r) : 0xFFFFFF;
    }
  return o;
}

// A part of a picture of a page of w by h plot units: the rectangle from
// (x0, y0) to (x1, y1) in plot units, y downwards.
inline Picture part(const Picture &p, double w, double h, double x0, double y0, double x1,
                    double y1) {
  Picture o;
  const int c0 = std::max(0, static_cast<int>(std::floor(x0 * p.w / w)));
  const int r0 = std::max(0, static_cast<int>(std::floor(y0 * p.h / h)));
  const int c1 = std::min(p.w, static_cast<int>(std::ceil(x1 * p.w / w)));
  const int r1 = std::min(p.h, static_cast<int>(std::ceil(y1 * p.h / h)));
  if (c1 <= c0 || r1 <= r0) return o;
  o.w = c1 - c0;
  o.h = r1 - r0;
  for (int y = r0; y < r1; ++y)
    for (int x = c0; x < c1; ++x) o.px.push_back(p.at(x, y));
  return o;
}

// The page in a raster or window of the library: the page is scaled to fit
// the raster from its upper left corner, but never beyond the scale at
// which the default page's length (2969) spans the raster's longer side,
// so a page smaller than the default fills only a part.
inline Picture page_in_raster(const Picture &p, double w, double h) {
  if (p.empty() || w <= 0 || h <= 0) return {};
  const double a = p.w - 1, b = p.h - 1;
  const double s = std::min({a / w, b / h, (h < w ? a : b) / 2969.0});
  return part(p, p.w / s, p.h / s, 0, 0, w, h);
}

// HPGL through hp2xx, on the page: hp2xx shows only the extent of what is
// drawn and leaves out pen 0, so the judge's copy of the file draws every
// line with pen 1 and marks the two page corners (4 HPGL units per plot
// unit) with a dot each.
inline Picture render_hpgl_page(const std::string &file, const PsPage &pg) {
  std::string s = slurp(file);
  for (size_t at = 0; (at = s.find("SP", at)) != std::string::npos; at += 2) {
    size_t end = at + 2;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    s.replace(at + 2, end - at - 2, "1");
  }
  const long w = std::lround(4 * pg.width()), h = std::lround(4 * pg.height());
  s += "SP1;PU0,0;PD0,0;PU" + std::to_string(w) + "," + std::to_string(h) + ";PD" +
       std::to_string(w) + "," + std::to_string(h) + ";PU;\n";
  tooltest::spit(file + ".judge.hpg", s);
  return render_hpgl(file + ".judge.hpg");
}

// What a comparison looks at: ink only, ink and colours (0xRRGGBB), or
// text in another font, by position and extent.
enum class Measure { kInk, kColour, kText };

struct FrameCells {
  int nx = 0, ny = 0;
  std::vector<int> ink;
  std::vector<uint32_t> colour;  // the most frequent ink colour of a cell
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < nx && y < ny && ink[static_cast<size_t>(y) * nx + x];
  }
};

inline FrameCells frame_cells(const Picture &p, int nx, int ny) {
  FrameCells c;
  c.nx = nx;
  c.ny = ny;
  c.ink.assign(static_cast<size_t>(nx) * ny, 0);
  c.colour.assign(c.ink.size(), 0);
  const uint32_t bg = background(p);
  std::vector<std::map<uint32_t, int>> n(c.ink.size());
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.at(x, y) != bg) {
        const size_t i = static_cast<size_t>(y * ny / p.h) * nx + x * nx / p.w;
        c.ink[i] = 1;
        ++n[i][p.at(x, y)];
      }
  for (size_t i = 0; i < n.size(); ++i)
    if (!n[i].empty())
      c.colour[i] = std::max_element(n[i].begin(), n[i].end(), [](const auto &a, const auto &b) {
                      return a.second < b.second;
                    })->first;
  return c;
}

inline int rgb_distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

struct FrameScore {
  double ink = 0;     // shared ink cells over ink cells of either picture
  double colour = 0;  // shared ink cells of nearly the same colour
  double near = 0;    // the smaller share of ink cells with ink of the other within a cell
  int extent = 0;     // the largest difference of the ink's outer cells, in cells
  int cells = 0;      // ink cells of the first picture
};

inline FrameScore frame_score(const FrameCells &a, const FrameCells &b) {
  FrameScore s;
  int both = 0, either = 0, same = 0, near_a = 0, near_b = 0, ink_b = 0;
  int box_a[4] = {a.nx, a.ny, -1, -1}, box_b[4] = {b.nx, b.ny, -1, -1};
  auto near = [](const FrameCells &c, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (c.at(x + dx, y + dy)) return true;
    return false;
  };
  auto grow = [](int box[4], int x, int y) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  };
  for (int y = 0; y < a.ny; ++y)
    for (int x = 0; x < a.nx; ++x) {
      const size_t i = static_cast<size_t>(y) * a.nx + x;
      const bool ia = a.ink[i] != 0, ib = b.ink[i] != 0;
      s.cells += ia;
      ink_b += ib;
      either += ia || ib;
      if (ia && ib) {
        ++both;
        same += rgb_distance(a.colour[i], b.colour[i]) <= 90;
      }
      if (ia) {
        near_a += near(b, x, y);
        grow(box_a, x, y);
      }
      if (ib) {
        near_b += near(a, x, y);
        grow(box_b, x, y);
      }
    }
  s.ink = either ? static_cast<double>(both) / either : 0.0;
  s.colour = both ? static_cast<double>(same) / both : 0.0;
  s.near = std::min(s.cells ? static_cast<double>(near_a) / s.cells : 0.0,
                    ink_b ? static_cast<double>(near_b) / ink_b : 0.0);
  for (int k = 0; k < 4; ++k) s.extent = std::max(s.extent, std::abs(box_a[k] - box_b[k]));
  return s;
}

// Whether a score passes the measure.
inline bool frame_pass(const FrameScore &s, Measure m) {
  if (m == Measure::kText) return s.near >= 0.85 && s.extent <= 2;
  return s.ink >= 0.85;
}

// The converted page matches the direct one on the same frame: the same
// shape (within 2 %), nearly the same ink cells (text: mostly ink within a
// cell of the other's ink, and the same outer cells within two), with kColour nearly
// the same colours (a city-block distance of at most 90 of 765), and the
// direct page mirrored, upside down or scaled by 5 % fails the measure.
inline void expect_page_match(const Picture &direct, const Picture &conv, Measure m,
                              const std::string &what) {
  ASSERT_FALSE(direct.empty()) << what << ": no direct picture";
  ASSERT_FALSE(conv.empty()) << what << ": no converted picture";
  const double ad = static_cast<double>(direct.w) / direct.h;
  const double ac = static_cast<double>(conv.w) / conv.h;
  EXPECT_NEAR(ac / ad, 1.0, 0.02) << what << ": " << direct.w << "x" << direct.h << " / " << conv.w
                                  << "x" << conv.h;
  const int nx =
      direct.w >= direct.h ? kFrameCells : static_cast<int>(std::lround(kFrameCells * ad));
  const int ny =
      direct.w >= direct.h ? static_cast<int>(std::lround(kFrameCells / ad)) : kFrameCells;
  const FrameCells d = frame_cells(direct, nx, ny);
  const FrameScore s = frame_score(d, frame_cells(conv, nx, ny));
  std::printf("%-28s cells %.3f colours %.3f near %.3f extent %d\n", what.c_str(), s.ink, s.colour,
              s.near, s.extent);
  EXPECT_GT(s.cells, 40) << what << ": the direct picture is nearly empty";
  EXPECT_TRUE(frame_pass(s, m)) << what << ": cells " << s.ink << ", near " << s.near << ", extent "
                                << s.extent;
  if (m == Measure::kColour) {
    EXPECT_GE(s.colour, 0.9) << what << ": colours agree " << s.colour;
  }
  for (Warp how : {Warp::kMirror, Warp::kUpsideDown, Warp::kScaled}) {
    Picture w = warp(direct, how);
    if (how == Warp::kScaled) w = warp(w, how);  // 0.97 twice: about 6 %
    const FrameScore c = frame_score(d, frame_cells(w, nx, ny));
    EXPECT_FALSE(frame_pass(c, m))
        << what << ": a warped picture passes (" << static_cast<int>(how) << ", cells " << c.ink
        << ", near " << c.near << ", extent " << c.extent << ")";
  }
}

}  // namespace roundtrip
