// The library's PostScript files as input: the re-interpreter, which
// re-draws a file's lines, boxes, characters and sectors through the
// library (and reads the image files of the image tools into its image
// layer), and the rewriter, which copies a file for a PostScript printer
// with another page range, scale or origin.
//
// Both take only files whose third line names the library as creator. The
// body of such a file is a stream of blank-separated tokens: numbers, then
// the one-letter procedure of the prolog that uses them (u, d, p, f, e, c,
// sec, font, ...). Every operand is outside input: integers saturate,
// coordinates are clipped to the page, radii and sizes are limited to it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "kordrv_nw.h"
#include "text/text.h"

namespace kordrv {
namespace {

constexpr double kPoints = 0.14226378;  // points per device unit (0.05 mm)
constexpr int kLineMax = 82;            // characters of one read
constexpr int kStore = 20;              // numbers kept per operator
constexpr int kPoints100 = 100;         // points of the line store
constexpr int kImageMax = 2000;         // largest image side in pixels
// Largest page of a PostScript file in plot units (5 m): the library fits
// its pages to the paper, and a page bounds every fill of the replay.
constexpr double kPageMax = 50000.0;

// Options of the run that the replay needs.
int g_npage1 = 1, g_npages = 0, g_iclrtb = 0, g_nclrtb = 1;
int g_ndev = 0;  // the device: images go only to windows and rasters
// Orientation and page of the file, from pass 1.
bool g_port = false;
int g_width = 0, g_yres = 0;

// One read of at most 82 characters (a longer line is read in pieces).
bool read_line(std::FILE *fp, char (&buf)[kLineMax + 1]) {
  return std::fgets(buf, sizeof buf, fp) != nullptr;
}

// The three header lines; false after the creator message when the third
// does not name the library.
bool header(std::FILE *fp, char (&l1)[kLineMax + 1], char (&l2)[kLineMax + 1],
            char (&l3)[kLineMax + 1]) {
  if (!read_line(fp, l1) || !read_line(fp, l2) || !read_line(fp, l3) ||
      !std::strstr(l3, "%%Creator: KORVAL")) {
    std::printf(" <<<< The PostScript file is not created by KORVAL!\n");
    return false;
  }
  return true;
}

// The four numbers of the BoundingBox line; false after a message when it
// does not hold them.
bool bounding_box(const char *line, double v[4]) {
  char word[kLineMax + 1];
  if (std::sscanf(line, "%82s %lf %lf %lf %lf", word, &v[0], &v[1], &v[2], &v[3]) != 5 ||
      !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]) ||
      !std::isfinite(v[3])) {
    std::printf(" <<<< The BoundingBox of the PostScript file is damaged!\n");
    return false;
  }
  return true;
}

// A value rounded for the library's integer routines (value + 0.5,
// truncated), kept within +-limit.
int to_int(double v, double limit) {
  if (!(v > -limit)) v = -limit;  // also NaN
  if (v > limit) v = limit;
  return static_cast<int>(v + 0.5);
}

// ---------------------------------------------------------------------------
// The replay's state
// ---------------------------------------------------------------------------
struct Replay {
  double s = 1.0;  // the file's scale
  int page = 1;
  bool drawing = true;
  int64_t ints[kStore] = {};
  int nints = 0;
  double reals[kStore] = {};
  int nreals = 0;
  double px[kPoints100], py[kPoints100];
  int npts = 0;
  bool any_f = false, e_first = false, grey = false, grey_gone = false;
  int height = 36;
  int iw = 0, ih = 0;  // image size of the "[" line
  double limit = 0.0;  // the larger page side: the bound of radii and sizes

  void clear() {
    nints = 0;
    nreals = 0;
  }
  int64_t i(int k) const { return k < nints ? ints[k] : 0; }
  double r(int k) const { return k < nreals ? reals[k] : 0.0; }
  // Plot coordinates of the file coordinates (a, b).
  void map(double a, double b, double &x, double &y) const {
    if (g_port) {
      x = s * a / 2.0;
      y = g_yres - s * b / 2.0;
    } else {
      x = s * b / 2.0;
      y = s * a / 2.0;
    }
  }
};

void add_int(Replay &rp, int64_t v) { rp.ints[rp.nints < kStore ? rp.nints++ : kStore - 1] = v; }
void add_real(Replay &rp, double v) { rp.reals[rp.nreals < kStore ? rp.nreals++ : kStore - 1] = v; }

// A colour component of the file, kept in 0..255.
int component(int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

void stroke(Replay &rp) {
  if (rp.drawing) {
    for (int k = 0; k < rp.npts; ++k) clip_point(rp.px[k], rp.py[k], k == 0 ? 3 : 2);
  }
}

// The grey table, chosen at the first colour of a white-paper file, is
// given up for the rainbow table at the first colour that is no grey.
void rainbow_switch(Replay &rp, int r, int g, int b) {
  if (rp.grey && !rp.grey_gone && !(r == g && g == b)) {
    setvlt("rain");
    revscr();
    rp.grey_gone = true;
  }
}

void first_colour(Replay &rp, int r) {
  if (g_iclrtb == 0) {
    if (r == 0) {
      setvlt("rgrey");
      if (getbpp() > 8) erase();
      rp.grey = true;
    } else if (!rp.e_first) {
      revscr();
      if (getbpp() > 8) erase();
    }
  } else if (g_nclrtb == 1 || g_nclrtb == 2) {
    if (r == 0) {
      revscr();
      if (getbpp() > 8) erase();
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Calls take(byte) for every byte of the hexadecimal data lines that follow
// the image operator, until take returns false or the data end (a line with
// other characters, or the end of the file).
template <typename Take>
void hex_bytes(std::FILE *fp, Take take) {
  char buf[kLineMax + 1];
  int hi = -1;
  while (read_line(fp, buf)) {
    for (const char *c = buf; *c; ++c) {
      if (*c == '\n' || *c == '\r' || *c == ' ') continue;
      if (!is_hex(*c)) return;
      if (hi < 0) {
        hi = hex_value(*c);
      } else {
        const int v = hi * 16 + hex_value(*c);
        hi = -1;
        if (!take(v)) return;
      }
    }
  }
}

// The rows of an image, filled pixel by pixel and written to the image
// layer when full; put returns false after the last row.
struct ImageRows {
  std::vector<unsigned char> &row;
  int width, height;
  int x = 0, y = 0;
  bool put(int c) {
    row[static_cast<size_t>(x++)] = static_cast<unsigned char>(c);
    if (x == width) {
      wpxrow(row.data(), 0, y++, width);
      x = 0;
    }
    return y < height;
  }
};

}  // namespace

int getdec(char hi, char lo) { return hex_value(hi) * 16 + hex_value(lo); }

int indrgb(int red, int green, int blue) {
  const char *name = getvlt();
  const int last = std::strncmp(name, "SMAL", 4) == 0 ? 8 : 255;
  int best = 1000, index = 0;
  for (int k = 0; k <= last; ++k) {
    float r, g, b;
    getind(k, &r, &g, &b);
    const int d = std::abs(static_cast<int>(r * 255.0f + 0.5f) - red) +
                  std::abs(static_cast<int>(g * 255.0f + 0.5f) - green) +
                  std::abs(static_cast<int>(b * 255.0f + 0.5f) - blue);
    if (d < best) {
      best = d;
      index = k;
    }
  }
  return index;
}

int psimg1(std::FILE *fp, int width, int height) {
  std::vector<unsigned char> row;
  try {
    row.resize(static_cast<size_t>(width));
  } catch (const std::bad_alloc &) {
    std::printf(">>>> Not enough memory!\n");
    return 1;
  }
  setvlt("rgrey");
  imgini();
  ImageRows rows{row, width, height};
  // The reversed grey table shows 255 - v as the grey v.
  hex_bytes(fp, [&](int v) { return rows.put(255 - v); });
  imgfin();
  return 0;
}

int psimg2(std::FILE *fp, int width, int height) {
  std::vector<unsigned char> row, red, green, blue;
  try {
    row.resize(static_cast<size_t>(width));
    red.assign(256, 0);
    green.assign(256, 0);
    blue.assign(256, 0);
  } catch (const std::bad_alloc &) {
    std::printf(">>>> Not enough memory!\n");
    return 1;
  }
  red[255] = green[255] = blue[255] = 255;
  int next = 1;  // the next free palette entry
  imgini();
  ImageRows rows{row, width, height};
  int k = 0;
  int rgb[3];
  hex_bytes(fp, [&](int v) {
    rgb[k++] = v;
    if (k < 3) return true;
    k = 0;
    int c = 0;
    if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) {
      c = 255;
    } else {
      int e = 0;
      while (e < next && !(red[e] == rgb[0] && green[e] == rgb[1] && blue[e] == rgb[2])) ++e;
      if (e < next) {
        c = e;
      } else if (next <= 254) {
        c = next++;
        red[c] = static_cast<unsigned char>(rgb[0]);
        green[c] = static_cast<unsigned char>(rgb[1]);
        blue[c] = static_cast<unsigned char>(rgb[2]);
        setind(c, rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f);
      }
    }
    return rows.put(c);
  });
  imgfin();
  return 0;
}

void pscset(const Driver &d) {
  g_npage1 = d.npage1;
  g_npages = d.npages;
  g_iclrtb = d.iclrtb;
  g_nclrtb = d.nclrtb;
  g_ndev = d.ndev;
}

bool image_ok(int dev, int w, int h) {
  // Terminals and the file formats other than rasters cannot show images.
  if (dev >= 100 && dev <= 600) {
    std::printf(" <<<< File and device formats are not compatible!\n");
    return false;
  }
  if (w < 1 || h < 1 || w > kImageMax || h > kImageMax) {
    std::printf(" <<<< The image size of the PostScript file is damaged!\n");
    return false;
  }
  return true;
}

int psc001(std::FILE *fp, int *w, int *h, int pass) {
  char l1[kLineMax + 1], l2[kLineMax + 1], l3[kLineMax + 1];
  if (!header(fp, l1, l2, l3)) return 1;
  double bb[4];
  if (!bounding_box(l2, bb)) return 1;
  const bool port = std::strstr(l3, " P") != nullptr;
  double ew = (bb[2] - bb[0]) / (2.0 * kPoints), eh = (bb[3] - bb[1]) / (2.0 * kPoints);
  if (!port) std::swap(ew, eh);
  if (!(ew >= 0.0 && eh >= 0.0 && ew <= kPageMax && eh <= kPageMax)) {
    std::printf(" <<<< The BoundingBox of the PostScript file is damaged!\n");
    return 1;
  }
  if (pass == 1) {
    g_port = port;
    g_width = static_cast<int>(ew + 0.5);
    g_yres = static_cast<int>(eh + 0.5);
    *w = g_width;
    *h = g_yres;
    return 0;
  }

  Replay rp;
  rp.drawing = rp.page >= g_npage1;
  rp.limit = g_width > g_yres ? g_width : g_yres;
  if (rp.limit < 1.0) rp.limit = 1.0;
  clip_page(g_width, g_yres);
  char line[kLineMax + 1];
  while (read_line(fp, line)) {
    const char *p = line;
    while (*p) {
      while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
      if (!*p) break;
      const char *start = p;
      while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
      const std::string tok(start, static_cast<size_t>(p - start));
      // Numbers: digits with an optional leading "-", reals with a ".".
      size_t k = tok[0] == '-' ? 1 : 0;
      bool digits = k < tok.size(), point = false;
      for (size_t j = k; j < tok.size() && digits; ++j) {
        if (tok[j] == '.') {
          point = true;
        } else if (tok[j] < '0' || tok[j] > '9') {
          digits = false;
        }
      }
      if (digits && !point) {
        int64_t v = 0;
        for (size_t j = k; j < tok.size(); ++j) {
          v = v > (INT64_C(1) << 40) ? v : v * 10 + (tok[j] - '0');
        }
        add_int(rp, k == 1 ? -v : v);
        continue;
      }
      if (digits && point) {
        add_real(rp, std::strtod(tok.c_str(), nullptr));
        continue;
      }
      // An operator with the numbers stored since the last one.
      if (tok == "u" || tok == "d") {
        double x, y;
        rp.map(static_cast<double>(rp.i(0)), static_cast<double>(rp.i(1)), x, y);
        if (tok == "u") {
          rp.npts = 0;
        } else if (rp.npts == kPoints100) {
          // A full store is drawn and goes on from its last point.
          stroke(rp);
          rp.px[0] = rp.px[kPoints100 - 1];
          rp.py[0] = rp.py[kPoints100 - 1];
          rp.npts = 1;
        }
        rp.px[rp.npts] = x;
        rp.py[rp.npts] = y;
        ++rp.npts;
      } else if (tok == "p") {
        stroke(rp);
        rp.npts = 0;
      } else if (tok == "f") {
        const int r = component(rp.i(0)), g = component(rp.i(1)), b = component(rp.i(2));
        if (!rp.any_f) {
          rp.any_f = true;
          first_colour(rp, r);
        }
        rainbow_switch(rp, r, g, b);
        setclr(indrgb(r, g, b));
      } else if (tok == "e") {
        if (!rp.any_f) rp.e_first = true;
        const int r = component(rp.i(4)), g = component(rp.i(5)), b = component(rp.i(6));
        rainbow_switch(rp, r, g, b);
        if (rp.drawing) {
          double x1, y1, x2, y2;
          rp.map(static_cast<double>(rp.i(0)), static_cast<double>(rp.i(1)), x1, y1);
          rp.map(static_cast<double>(rp.i(2)), static_cast<double>(rp.i(3)), x2, y2);
          if (x2 < x1) std::swap(x1, x2);
          if (y2 < y1) std::swap(y1, y2);
          const int old = getclr();
          dbox(to_int(x1, rp.limit), to_int(y1, rp.limit), to_int(x2, rp.limit),
               to_int(y2, rp.limit), indrgb(r, g, b));
          setclr(old);
        }
      } else if (tok == "c") {
        const int64_t code = rp.i(0);
        if (rp.drawing && code >= 1 && code <= 255) {
          double x, y;
          rp.map(static_cast<double>(rp.i(1)), static_cast<double>(rp.i(2)), x, y);
          int64_t ang = rp.i(3) % 360;
          if (!g_port) ang -= 90;
          const char text[2] = {static_cast<char>(code), '\0'};
          const double a = static_cast<double>(ang) * std::numbers::pi / 180.0;
          const double len = nlmess(text), hh = rp.height;
          const int dx = to_int(std::cos(a) * len / 2.0 + std::sin(a) * hh, rp.limit);
          const int dy = to_int(std::sin(a) * len / 2.0 - std::cos(a) * hh, rp.limit);
          dtext(text, to_int(x, rp.limit) - dx, to_int(y, rp.limit) + dy, static_cast<int>(ang),
                rp.height);
        }
      } else if (tok == "font") {
        const double hh = 2.0 * rp.s * static_cast<double>(rp.i(0));
        if (hh >= 0.5 && hh <= 10000.0) {
          rp.height = static_cast<int>(hh + 0.5);
          height(rp.height);
        }
      } else if (tok == "sec") {
        const int r = component(rp.i(4)), g = component(rp.i(5)), b = component(rp.i(6));
        rainbow_switch(rp, r, g, b);
        double a1 = rp.r(0), a2 = rp.r(1);
        if (rp.drawing && a1 != a2 && std::isfinite(a1) && std::isfinite(a2) &&
            std::fabs(a1) <= 3600.0 && std::fabs(a2) <= 3600.0) {
          if (!g_port) {
            a1 -= 90.0;
            a2 -= 90.0;
          }
          double x, y;
          rp.map(static_cast<double>(rp.i(0)), static_cast<double>(rp.i(1)), x, y);
          const double r1 = rp.s * static_cast<double>(rp.i(2)) / 2.0;
          const double r2 = rp.s * static_cast<double>(rp.i(3)) / 2.0;
          sector(to_int(x, rp.limit), to_int(y, rp.limit), to_int(r1, rp.limit),
                 to_int(r2, rp.limit), static_cast<float>(a1), static_cast<float>(a2),
                 indrgb(r, g, b));
        }
      } else if (tok == "scale") {
        if (std::strstr(line, "translate") && std::strstr(line, "setlinewidth")) {
          const std::string w9 = nth_word(line, 9);
          char *end = nullptr;
          const double v = std::strtod(w9.c_str(), &end);
          if (!w9.empty() && *end == '\0' && std::isfinite(v) && v > 0.0 && v <= 1000.0) {
            rp.s = v;
          }
        } else if (std::strchr(line, '[')) {
          const double a = std::strtod(nth_word(line, 4).c_str(), nullptr);
          const double b = std::strtod(nth_word(line, 5).c_str(), nullptr);
          rp.iw = std::isfinite(a) && std::fabs(a) < 1e9 ? static_cast<int>(a + 0.5) : 0;
          rp.ih = std::isfinite(b) && std::fabs(b) < 1e9 ? static_cast<int>(b + 0.5) : 0;
        }
      } else if (tok == "copypage") {
        ++rp.page;
        if (g_npages != 0 && rp.page >= g_npage1 + g_npages) return 0;
        if (rp.page >= g_npage1) {
          if (rp.page > g_npage1) newpag();
          rp.drawing = true;
        } else {
          rp.drawing = false;
        }
      } else if (tok == "erasepage") {
        if (rp.drawing) erase();
      } else if (tok == "image" || tok == "colorimage") {
        if (!image_ok(g_ndev, rp.iw, rp.ih)) return 1;
        return tok == "image" ? psimg1(fp, rp.iw, rp.ih) : psimg2(fp, rp.iw, rp.ih);
      }
      rp.clear();
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The rewriter
// ---------------------------------------------------------------------------
namespace {

// The font set-up commands among a skipped page's tokens ("name name
// GermanVec ReEncodeSmall" and "name size font"), kept so that a later
// page that is copied finds its fonts defined and selected.
class FontKeeper {
 public:
  void scan(const char *text, std::FILE *out) {
    const std::string s = text;
    size_t pos = 0;
    for (;;) {
      pos = s.find_first_not_of(" \t\r\n", pos);
      if (pos == std::string::npos) break;
      size_t end = s.find_first_of(" \t\r\n", pos);
      if (end == std::string::npos) end = s.size();
      const std::string tok = s.substr(pos, end - pos);
      pos = end;
      if (tok == "ReEncodeSmall" && is_name(last_[0]) && is_name(last_[1])) {
        std::fprintf(out, "%s %s %s ReEncodeSmall\n", last_[0].c_str(), last_[1].c_str(),
                     last_[2].c_str());
      } else if (tok == "font" && is_name(last_[1])) {
        std::fprintf(out, "%s %s font\n", last_[1].c_str(), last_[2].c_str());
      }
      last_[0] = last_[1];
      last_[1] = last_[2];
      last_[2] = tok;
    }
  }

 private:
  // A font name: a literal name or a string (the library writes strings).
  static bool is_name(const std::string &t) { return t[0] == '/' || t[0] == '('; }
  std::string last_[3] = {" ", " ", " "};
};

}  // namespace

int pscfil(Driver &d) {
  std::FILE *in = std::fopen(d.cfil.c_str(), "r");
  if (!in) {
    std::printf(" <<<< %s doesn't exist!\n", d.cfil.c_str());
    return 1;
  }
  char l1[kLineMax + 1], l2[kLineMax + 1], l3[kLineMax + 1];
  const bool changes = d.ihwori == 1 || d.ihwpag == 1 || std::fabs(d.xsclfc - 1.0f) > 0.001f;
  double bb[4];
  if (!header(in, l1, l2, l3) || (changes && !bounding_box(l2, bb))) {
    std::fclose(in);
    return 1;
  }
  double g = 1.0;
  char box[160] = "";
  if (changes) {
    const double w = (bb[2] - bb[0]) / (2.0 * kPoints), h = (bb[3] - bb[1]) / (2.0 * kPoints);
    if (!(w > 0.0 && h > 0.0 && w <= kPageMax && h <= kPageMax)) {
      std::printf(" <<<< The BoundingBox of the PostScript file is damaged!\n");
      std::fclose(in);
      return 1;
    }
    double x1 = bb[0], y1 = bb[1];
    if (d.ihwori == 1) {
      x1 = 2.0 * d.nhwxor * kPoints;
      y1 = 2.0 * d.nhwyor * kPoints;
    }
    const double fit =
        d.ihwpag == 1 ? std::min(d.nhwxpg / w, d.nhwypg / h) : std::min(1950.0 / w, 2800.0 / h);
    g = std::min(static_cast<double>(d.xsclfc), fit);
    const int n =
        std::snprintf(box, sizeof box, "%s %10.2f %10.2f %10.2f %10.2f\n", "%%BoundingBox: ", x1,
                      y1, x1 + 2.0 * w * kPoints * g, y1 + 2.0 * h * kPoints * g);
    if (n < 0 || n >= static_cast<int>(sizeof box)) {  // a corner far off the paper
      std::printf(" <<<< The BoundingBox of the PostScript file is damaged!\n");
      std::fclose(in);
      return 1;
    }
  }
  char name[61];
  qqcopy(name, d.cout.c_str(), 60);
  gfilnn(name);
  std::FILE *out = std::fopen(name, "w");
  if (!out) {
    std::printf(" <<<< The file %s cannot be created!\n", name);
    std::fclose(in);
    return 1;
  }
  d.cout = name;
  std::fputs(l1, out);
  std::fputs(changes ? box : l2, out);
  std::fputs(l3, out);
  char line[kLineMax + 1];
  if (read_line(in, line)) std::fprintf(out, "%s %s , %s\n", "%%CreationDate:", dddate(), ddtime());

  FontKeeper fonts;
  int page = 1;
  bool copying = true;
  bool done = false;
  while (!done && read_line(in, line)) {
    const char *cp = std::strstr(line, "copypage");
    if (std::strstr(line, "translate") && std::strstr(line, "setlinewidth")) {
      if (changes) {
        const int ox = d.ihwori == 1 ? d.nhwxor : 75, oy = d.ihwori == 1 ? d.nhwyor : 100;
        const double v = std::strtod(nth_word(line, 9).c_str(), nullptr);
        const double sc = (std::isfinite(v) ? v : 1.0) * g;
        std::fprintf(out, "%5d cm %5d %s %10.6f%10.6f scale\n", 2 * ox, 2 * oy,
                     "cm translate 5 cm setlinewidth", sc, sc);
      } else {
        std::fputs(line, out);
      }
      if (page < d.npage1) copying = false;
    } else if (cp) {
      ++page;
      const std::string before(line, static_cast<size_t>(cp - line));
      const char *after = cp + 8;
      if (*after == ' ') ++after;
      if (d.npages != 0 && page >= d.npage1 + d.npages) {
        if (copying) {
          std::fprintf(out, "%s\n", before.c_str());
        } else {
          fonts.scan(before.c_str(), out);
        }
        std::fputs("showpage\n", out);
        done = true;
      } else if (page < d.npage1) {
        if (!copying) fonts.scan(line, out);
        copying = false;
      } else if (!copying) {
        fonts.scan(before.c_str(), out);
        std::fputs(after, out);
        copying = true;
      } else {
        std::fputs(line, out);
      }
    } else if (copying) {
      std::fputs(line, out);
    } else {
      fonts.scan(line, out);
    }
  }
  std::fclose(in);
  const bool ok = std::ferror(out) == 0;
  if (std::fclose(out) != 0 || !ok) {
    std::printf(" <<<< The output file %s could not be written completely!\n", name);
    return 1;
  }
  return 0;
}

}  // namespace kordrv
