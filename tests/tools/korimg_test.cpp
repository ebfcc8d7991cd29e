// korimg as a program: the command line, the -I report, the conversions to
// PostScript through the colour tables (the named tables, REV, a V= file,
// the grey default) and to TIFF, the 129-colour window dump, images of
// another depth, the print route through a stub print command and the
// removal of the input (DEL). The image files are written here byte by byte
// or by the library itself (plotgen's plot on the IMAG device, the demo
// page converted to IMAG by kordrv_nw); PIL reads the TIFF files back and
// ghostscript renders the PostScript files. No test opens a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "korval.h"
#include "print_stub.h"
#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::korimg;
using tooltest::lines_of;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;
using Args = std::vector<std::string>;

[[maybe_unused]] const bool kNoDisplay = (unsetenv("DISPLAY"), true);
const std::string kNoWindow =
    " <<<< X-Window display cannot be opened!\n        **** STOP in KORINI ****\n";
const std::string kNoDisplayHere = " <<<< X-Window display cannot be opened!\n";
const std::string kPython = "/usr/bin/python3";
const std::string kMissing = " <<<< The image file is missing!\n";

std::string created(const std::string &device, const std::string &file) {
  return "The '" + device + "' file '" + file + "' is created!\n";
}

std::string version_box() {
  char v[16];
  std::snprintf(v, sizeof v, "%4.1f", static_cast<double>(getver()));
  const std::string frame = "     +" + std::string(56, '-') + "+\n";
  std::string inner = "     |  KORIMG, Version " + std::string(v);
  inner.append(62 - inner.size(), ' ');
  return "\n" + frame + inner + "|\n" + frame + "\n";
}

void expect_run(const Result &r, int status, const std::string &out) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, out);
}

std::set<std::string> listing() {
  std::set<std::string> s;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    s.insert(e.path().filename().string());
  }
  s.erase("korval.log");
  return s;
}

// ---------------------------------------------------------------------------
// Image files
// ---------------------------------------------------------------------------
// The picture of an image file and its header: h rows of `bytes` bytes,
// of which the first w are pixels.
struct Img {
  int w = 0, h = 0, depth = 8, bytes = 0, mode = 1, offset = 0;
  std::string id = "!Bitmap KORVAL VIRT ";
  std::string rows;
  int at(int x, int y) const {
    return static_cast<unsigned char>(rows[static_cast<size_t>(y) * bytes + x]);
  }
};

// The 80-byte header (identification, nine fields "%5d ", blanks) and the
// rows.
std::string image_file(const Img &m) {
  char head[81];
  std::snprintf(head, sizeof head, "%-20.20s%5d %5d %5d %5d %5d %5d %5d %5d %5d       ",
                m.id.c_str(), m.w, m.h, m.depth, m.bytes, 8, 32, 0, m.mode, m.offset);
  return std::string(head, 80) + m.rows;
}

// Pixel values from a function of the position; the padding bytes of each
// row are 0xEE, which no conversion may show.
template <typename F>
Img picture(int w, int h, int bytes, F value) {
  Img m;
  m.w = w;
  m.h = h;
  m.bytes = bytes;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < bytes; ++x) {
      m.rows += static_cast<char>(x < w ? value(x, y) & 0xFF : 0xEE);
    }
  }
  return m;
}

// Every colour number once a row, from 0 to 255, in 12 rows.
Img ramp() {
  return picture(256, 12, 260, [](int x, int) { return x; });
}

Img pattern(int w, int h) {
  return picture(w, h, (w + 3) / 4 * 4 + 4, [](int x, int y) { return (x * 11 + y * 29) % 256; });
}

// An image file written by the library, read back.
Img read_img(const std::string &file) {
  Img m;
  const std::string s = slurp(file);
  if (s.size() < 80) return m;
  m.id = s.substr(0, 20);
  std::istringstream in(s.substr(20, 60));
  int bits, pad, xoff;
  in >> m.w >> m.h >> m.depth >> m.bytes >> bits >> pad >> xoff >> m.mode >> m.offset;
  m.rows = s.substr(80);
  if (in.fail() || m.rows.size() != static_cast<size_t>(m.h) * m.bytes) m.w = 0;
  return m;
}

// ---------------------------------------------------------------------------
// PIL and the PostScript file
// ---------------------------------------------------------------------------
const char kPilReader[] = R"PY(
import sys
from PIL import Image
for name in sys.argv[1:]:
    try:
        im = Image.open(name)
        im.load()
    except Exception as e:
        print('fail', type(e).__name__)
        continue
    print('ok', im.size[0], im.size[1], im.mode)
    if im.mode == 'P':
        open(name + '.idx', 'wb').write(im.tobytes())
    open(name + '.rgb', 'wb').write(im.convert('RGB').tobytes())
    tags = getattr(im, 'tag_v2', None)
    if tags is not None and 320 in tags:
        open(name + '.map', 'w').write(' '.join(str(v) for v in tags[320]))
)PY";

struct PilImage {
  bool ok = false;
  int w = 0, h = 0;
  std::string mode;
  std::string rgb, idx;
  std::vector<unsigned> map;
};

// PIL's reading of each file: size, mode, RGB bytes, colour numbers and
// the TIFF colour map.
std::vector<PilImage> pil(const std::vector<std::string> &files) {
  spit("pil_reader.py", kPilReader);
  Args args = {"pil_reader.py"};
  args.insert(args.end(), files.begin(), files.end());
  const Result r = tooltest::run(kPython, args, "", 60);
  std::vector<PilImage> out;
  std::istringstream in(r.out);
  for (const std::string &file : files) {
    PilImage im;
    std::string line, word;
    std::getline(in, line);
    std::istringstream l(line);
    l >> word >> im.w >> im.h >> im.mode;
    im.ok = word == "ok";
    if (im.ok) {
      im.rgb = slurp(file + ".rgb");
      im.idx = slurp(file + ".idx");
      std::istringstream m(slurp(file + ".map"));
      for (unsigned v; m >> v;) im.map.push_back(v);
    }
    for (const char *ext : {".rgb", ".idx", ".map"}) std::remove((file + ext).c_str());
    out.push_back(im);
  }
  return out;
}
PilImage pil(const std::string &file) { return pil(std::vector<std::string>{file})[0]; }

struct Ps {
  std::string error;
  std::vector<std::string> head;
  int w = 0, h = 0;
  bool colour = false;
  std::vector<unsigned char> data;
};

Ps read_ps(const std::string &file) {
  Ps p;
  const std::vector<std::string> lines = lines_of(slurp(file));
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    p.head.push_back(lines[i]);
    std::sscanf(lines[i].c_str(), "/picstr %d string def", &p.w);
    int pw, ph, w, bits;
    std::sscanf(lines[i].c_str(), "%d %d scale %d %d %d", &pw, &ph, &w, &p.h, &bits);
    if (lines[i] == "colorimage") p.colour = true;
    if (lines[i] == "colorimage" || lines[i] == "{currentfile picstr readhexstring pop} image") {
      break;
    }
  }
  if (i == lines.size()) {
    p.error = "no image operator";
    return p;
  }
  if (lines.back() != "grestore showpage") {
    p.error = "no trailer";
    return p;
  }
  for (size_t k = i + 1; k + 1 < lines.size(); ++k) {
    const std::string &s = lines[k];
    if (s.size() % 2 || s.empty() || s.size() > 80 || (k + 2 < lines.size() && s.size() != 80)) {
      p.error = "data line " + std::to_string(k + 1) + " of " + std::to_string(s.size());
      return p;
    }
    for (size_t j = 0; j < s.size(); j += 2) {
      const std::string two = s.substr(j, 2);
      if (two.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
        p.error = "not upper-case hexadecimal: " + two;
        return p;
      }
      p.data.push_back(static_cast<unsigned char>(std::stoi(two, nullptr, 16)));
    }
  }
  if (p.data.size() != static_cast<size_t>(p.w) * p.h * (p.colour ? 3 : 1)) {
    p.error = std::to_string(p.data.size()) + " data bytes for " + std::to_string(p.w) + " by " +
              std::to_string(p.h);
  }
  return p;
}

std::vector<unsigned char> ps_data(const std::string &file, int w, int h, bool colour) {
  const Ps p = read_ps(file);
  EXPECT_EQ(p.error, "") << file;
  EXPECT_EQ(p.w, w) << file;
  EXPECT_EQ(p.h, h) << file;
  EXPECT_EQ(p.colour, colour) << file;
  return p.data;
}

// Renders a PostScript image file with ghostscript (png16m, 72 dpi, an
// 850 by 850 point page) and compares every third device pixel whose
// image pixel has a uniform 5 by 5 neighbourhood with that pixel's
// expected colour; the page outside the image must be white. The number
// of pixels compared (0 after a failure).
int compare_rendering(const std::string &ps, int w, int h, bool colour,
                      const std::vector<unsigned char> &expected) {
  constexpr int kPage = 850;
  const std::string png = ps + ".png";
  const int rc = tooltest::shell(
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -g850x850 -sOutputFile='" + png +
      "' '" + ps + "' >/dev/null 2>&1");
  EXPECT_EQ(rc, 0) << ps;
  const PilImage im = pil(png);
  EXPECT_TRUE(im.ok && im.w == kPage && im.h == kPage) << png;
  if (!im.ok || im.w != kPage || im.h != kPage) return 0;
  const Ps p = read_ps(ps);
  int bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  std::sscanf(p.head.at(1).c_str(), "%%%%BoundingBox: %d %d %d %d", &bx1, &by1, &bx2, &by2);
  const bool rotated = p.head.at(6).find("rotate") != std::string::npos;
  const int pw = rotated ? by2 - 28 : bx2 - 20, ph = rotated ? bx2 - 20 : by2 - 28;
  const size_t n = colour ? 3 : 1;
  auto src = [&](int x, int y, size_t k) {
    return expected[(static_cast<size_t>(y) * w + x) * n + k];
  };
  auto page = [&](int dx, int dy, int k) {
    return static_cast<unsigned char>(im.rgb[(static_cast<size_t>(dy) * kPage + dx) * 3 + k]);
  };
  int compared = 0, wrong = 0;
  std::string first;
  for (int dy = 1; dy < kPage; dy += 3) {
    for (int dx = 1; dx < kPage; dx += 3) {
      const double px = dx + 0.5, py = kPage - (dy + 0.5);
      double u, v;
      if (rotated) {
        u = (py - 28) / pw * w;
        v = (px - 20) / ph * h;
      } else {
        u = (px - 20) / pw * w;
        v = (28 + ph - py) / ph * h;
      }
      const int sx = static_cast<int>(std::floor(u)), sy = static_cast<int>(std::floor(v));
      if (u < -3 || v < -3 || u > w + 3 || v > h + 3) {
        for (int k = 0; k < 3; ++k) {
          if (page(dx, dy, k) != 255) ++wrong;
        }
        continue;
      }
      if (sx < 2 || sy < 2 || sx >= w - 2 || sy >= h - 2) continue;
      bool uniform = true;
      for (int yy = sy - 2; yy <= sy + 2 && uniform; ++yy) {
        for (int xx = sx - 2; xx <= sx + 2 && uniform; ++xx) {
          for (size_t k = 0; k < n; ++k) uniform = uniform && src(xx, yy, k) == src(sx, sy, k);
        }
      }
      if (!uniform) continue;
      ++compared;
      for (int k = 0; k < 3; ++k) {
        if (page(dx, dy, k) != src(sx, sy, colour ? static_cast<size_t>(k) : 0)) {
          if (first.empty()) {
            first = "device pixel " + std::to_string(dx) + "," + std::to_string(dy) +
                    " image pixel " + std::to_string(sx) + "," + std::to_string(sy);
          }
          ++wrong;
          break;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << ps << ": first " << first;
  std::remove(png.c_str());
  return wrong == 0 ? compared : 0;
}

// ---------------------------------------------------------------------------
// Colour tables
// ---------------------------------------------------------------------------
using Rgb = std::array<int, 3>;
using Table = std::vector<Rgb>;  // 256 entries

const char *const kTableNames[8] = {"SMAL", "RAIN", "SPEC", "GREY", "RRAI", "RSPE", "RGRE", "VGA"};

Rgb rgb_of(int32_t v) { return {v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF}; }

// The entries a table defines: 9 for SMAL, 16 for VGA, else 256.
int table_size(const std::string &name) { return name == "SMAL" ? 9 : name == "VGA" ? 16 : 256; }

// The library's colour tables as its TIFF device writes them: korimg
// converts the ramp to TIFF with each table and PIL reads the colour maps
// (v / 257). Made once, in a directory of its own.
const std::map<std::string, Table> &library_tables() {
  static const std::map<std::string, Table> tables = [] {
    std::map<std::string, Table> t;
    const std::filesystem::path old = std::filesystem::current_path();
    const std::string dir = old.string() + "/tables";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    spit("ramp.img", image_file(ramp()));
    std::vector<std::string> files;
    for (const char *name : kTableNames) {
      const std::string f = std::string("t_") + name + ".tif";
      EXPECT_EQ(korimg({"ramp.img", "TIFF", name, "F=" + f}).status, 0) << name;
      files.push_back(f);
    }
    const std::vector<PilImage> ims = pil(files);
    for (size_t k = 0; k < files.size(); ++k) {
      Table table(256, Rgb{0, 0, 0});
      if (ims[k].map.size() == 768) {
        for (int i = 0; i < 256; ++i) {
          for (int c = 0; c < 3; ++c) table[i][c] = static_cast<int>(ims[k].map[256 * c + i] / 257);
        }
      }
      t[kTableNames[k]] = table;
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    return t;
  }();
  return tables;
}

// The PostScript route's table for a named table: the library's entries
// up to the table's size, black beyond; REV exchanges entry 0 and the last
// one.
Table ps_table(const std::string &name, bool rev = false) {
  const Table &lib = library_tables().at(name);
  const int n = table_size(name);
  Table t(256, Rgb{0, 0, 0});
  for (int i = 0; i < n; ++i) t[i] = lib[i];
  if (rev) std::swap(t[0], t[n - 1]);
  return t;
}

// A table from grey values (the rest black).
Table grey_table(const std::vector<int> &g) {
  Table t(256, Rgb{0, 0, 0});
  for (size_t i = 0; i < g.size(); ++i) t[i] = {g[i], g[i], g[i]};
  return t;
}

// The reversed grey ramp of the grey PostScript file without a table.
Table reversed_grey() {
  Table t(256);
  for (int i = 0; i < 256; ++i) t[i] = {255 - i, 255 - i, 255 - i};
  return t;
}

// Pixel value -> colour number: b - offset, or in colour mode 0 (colour
// cells) 0 for the colour-0 cell and 2 (b - offset) - 1 else; modulo 256.
int colour_number(const Img &m, int b) {
  int i = b - m.offset;
  if (m.mode == 0) i = i == 0 ? 0 : 2 * i - 1;
  return ((i % 256) + 256) % 256;
}

// The PostScript data of a picture through a table: the three components,
// or for a grey file the red one.
std::vector<unsigned char> expected_ps(const Img &m, const Table &t, bool colour) {
  std::vector<unsigned char> d;
  for (int y = 0; y < m.h; ++y) {
    for (int x = 0; x < m.w; ++x) {
      const Rgb &c = t[colour_number(m, m.at(x, y))];
      if (colour) {
        for (int k = 0; k < 3; ++k) d.push_back(static_cast<unsigned char>(c[k]));
      } else {
        d.push_back(static_cast<unsigned char>(c[0]));
      }
    }
  }
  return d;
}

// The colour numbers of a picture, as a TIFF file of the library holds them.
std::string colour_numbers(const Img &m) {
  std::string s;
  for (int y = 0; y < m.h; ++y) {
    for (int x = 0; x < m.w; ++x) s += static_cast<char>(colour_number(m, m.at(x, y)));
  }
  return s;
}

// The colour map of a TIFF file read by PIL as a table (v / 257).
Table map_table(const PilImage &im) {
  Table t(256, Rgb{0, 0, 0});
  if (im.map.size() != 768) return t;
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) t[i][c] = static_cast<int>(im.map[256 * c + i] / 257);
  }
  return t;
}

// ===========================================================================
// Command line
// ===========================================================================

TEST(KorimgCommandLine, HelpWithoutArguments) {
  Install in;
  const Result r = korimg({});
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out[0], '\n');
  const std::vector<std::string> l = lines_of(r.out.substr(1));
  ASSERT_EQ(l.size(), 21u) << r.out;
  for (const std::string &s : l) EXPECT_EQ(s.substr(0, 5), "   /*") << s;
  EXPECT_EQ(l[0],
            "   /*  korimg  -  shows, converts and prints the image files of KORVAL         */");
  EXPECT_EQ(l[19],
            "   /*  A file name must not begin with an option word: rainfall.img is RAIN.   */");
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat"}));
}

// The options by their first four characters (VGA by three), the input
// file, the device and a surplus argument: messages, status and the file
// written, whose data show the table in force.
TEST(KorimgCommandLine, OptionsAndTheirMessages) {
  const std::string n56(56, 'n'), n57(57, 'n'), f61(61, 'f');
  struct Case {
    Args args;
    int status;
    std::string out;
    std::string file;        // the PostScript file written
    std::string table = "";  // its table: a name, "" for RAIN, "rgre" for POST's default
    bool colour = true;
    bool rev = false;
    std::string gone = "";  // the input removed by DEL
  };
  const std::string made = created("PSCL", "in.ps");
  const Case cases[] = {
      {{"-V"}, 0, version_box(), ""},
      {{"-version", "-BSX"}, 0, version_box(), ""},
      {{"-I"}, 1, kMissing, ""},
      // Names that begin with an option word are that option.
      {{"rainfall.img"}, 1, kMissing, ""},
      {{"spectrum.img", "-I"}, 1, kMissing, ""},
      {{"vgaimage.img"}, 1, kMissing, ""},
      {{"deleted.img", "in.img", "PSCL"}, 0, made, "in.ps", "", true, false, "in.img"},
      {{"./rainfall.img", "PSCL"}, 0, created("PSCL", "rainfall.ps"), "rainfall.ps"},
      {{"in", "pscl"}, 0, made, "in.ps"},
      {{"in.img", "PSCL", "RAIN"}, 0, made, "in.ps"},
      {{"in.img", "PSCL", "RRAINBOW"}, 0, made, "in.ps", "RRAI"},
      {{"in.img", "PSCL", "spectral"}, 0, made, "in.ps", "SPEC"},
      {{"in.img", "PSCL", "SMALL"}, 0, made, "in.ps", "SMAL"},
      {{"in.img", "PSCL", "VGAX"}, 0, made, "in.ps", "VGA"},
      {{"in.img", "PSCL", "vga"}, 0, made, "in.ps", "VGA"},
      {{"in.img", "PSCL", "RGREY"}, 0, made, "in.ps", "RGRE"},
      {{"in.img", "PSCL", "VGA", "GREY"}, 0, made, "in.ps", "GREY"},  // the last one counts
      {{"in.img", "PSCL", "REVERSE"}, 0, made, "in.ps", "", true, true},
      {{"in.img", "PSCL", "KEEPING", "ROTATE", "NORTH", "-BSX"}, 0, made, "in.ps"},
      {{"in.img", "POST"}, 0, created("POST", "in.ps"), "in.ps", "rgre", false},
      {{"in.img", "POST", "GREY"}, 0, created("POST", "in.ps"), "in.ps", "GREY", false},
      {{"in.img", "PSCL", "extra"}, 1, " >>>> Not allowed parameter extra in KORIMG!\n", ""},
      {{"in.img", "PSCL", "extra", "F="}, 1, " >>>> Not allowed parameter extra in KORIMG!\n", ""},
      {{"in.img", "F=", "PSCL", "extra"},
       1,
       " <<<< Not allowed output file name '' (1 to 60 characters)!\n"
       " >>>> Not allowed parameter extra in KORIMG!\n",
       ""},
      {{"in.img", "PSCLXYZ"},
       1,
       " <<<< The device name PSCLXYZ is longer than 6 characters!\n",
       ""},
      {{"in.img", "UNDEF"}, 1, " <<<< The device UNDEF is not defined!\n", ""},
      {{"in.img", "PSCL", "F=" + f61},
       1,
       " <<<< Not allowed output file name '" + f61 + "' (1 to 60 characters)!\n",
       ""},
      {{"in.img", "PSCL", "F=o.ps"}, 0, created("PSCL", "o.ps"), "o.ps"},
      {{"in.img", "PSCL", "V=none.vlt"}, 1, " <<<< Open error in none.vlt!\n", ""},
      // korimg has no W= option: such a word is the input file.
      {{"W=1,1,2,2", "PSCL"}, 1, " <<<< W=1,1,2,2.img doesn't exist!\n", ""},
      // ".img" when no "." follows the directory name.
      {{"missing", "PSCL"}, 1, " <<<< missing.img doesn't exist!\n", ""},
      {{"missing", "NONE"}, 1, " <<<< missing.img doesn't exist!\n", ""},
      {{"sub", "PSCL"}, 1, " <<<< sub.img doesn't exist!\n", ""},
      {{"in.old", "PSCL"}, 0, made, "in.ps"},
      {{"d.x/in", "PSCL"}, 0, made, "in.ps"},
      {{n56, "PSCL"}, 0, created("PSCL", n56 + ".ps"), n56 + ".ps"},
      {{n57, "PSCL"}, 1, " <<<< The file name " + n57 + ".img is longer than 60 characters!\n", ""},
      {{"in.tif", "PSCL"}, 1, " <<<< The fileformat is not 'Image'!\n", ""},
      {{"in.img", "NONE"}, 0, "", ""},
      {{"in.img", "NONE", "DELETE"}, 0, "", ""},
      {{"in.img", "NONE", "-V"}, 0, version_box(), ""},
      {{"in.img", "PSCL", "-v"}, 0, made + version_box(), "in.ps"},
      // The default CONS is the screen: without a display the library
      // would take a text terminal, which cannot show the picture.
      {{"in.img"}, 1, kNoDisplayHere, ""},
      {{"in.img", "CONS", "DEL"}, 1, kNoDisplayHere + " <<<< in.img is not removed!\n", ""},
      {{"in.img", "XWND", "DEL"}, 1, kNoWindow, ""},
  };
  const Img pic = pattern(20, 12);
  const std::string img = image_file(pic);
  for (const Case &c : cases) {
    std::string trace;
    for (const std::string &a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    Install in;
    for (const char *name :
         {"in.img", "rainfall.img", "spectrum.img", "vgaimage.img", "deleted.img", "in.old"}) {
      spit(name, img);
    }
    spit("in.tif", "II*\0");
    std::filesystem::create_directories("sub.img");
    std::filesystem::create_directories("d.x");
    spit("d.x/in.img", img);
    spit(n56 + ".img", img);
    spit(n57 + ".img", img);
    const std::set<std::string> before = listing();
    expect_run(korimg(c.args), c.status, c.out);
    std::set<std::string> now = listing();
    if (!c.file.empty()) {
      EXPECT_EQ(now.erase(c.file), 1u);
      const Table t =
          c.table == "rgre" ? reversed_grey() : ps_table(c.table.empty() ? "RAIN" : c.table, c.rev);
      EXPECT_EQ(ps_data(c.file, 20, 12, c.colour), expected_ps(pic, t, c.colour));
    }
    if (!c.gone.empty()) now.insert(c.gone);
    EXPECT_EQ(now, before);
  }
}

// -I prints the header after the job and opens nothing; no device is
// resolved.
TEST(KorimgCommandLine, InfoReport) {
  auto report = [](int w, int h, int bytes, int depth, const std::string &mode, int offset) {
    return "\nWidth and height: " + std::to_string(w) + " " + std::to_string(h) +
           "\nBytes per line  : " + std::to_string(bytes) +
           "\nColour depth    : " + std::to_string(depth) + "\nColour mode     : " + mode +
           "\nColour offset   : " + std::to_string(offset) + "\n\n";
  };
  Install in;
  Img a = pattern(20, 12);
  spit("a.img", image_file(a));
  Img b = ramp();
  b.id = "!Bitmap KORVAL X11  ";
  b.mode = 0;
  b.offset = 20;
  spit("b.img", image_file(b));
  Img c = pattern(30, 10);
  c.mode = 2;
  c.depth = 24;
  c.offset = 7;
  spit("c.img", image_file(c));
  ASSERT_EQ(tooltest::run(KORVAL_PLOTGEN, {"IMAG", "lib.img"}).status, 0);
  struct Case {
    Args args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"a.img", "-I"}, 0, report(20, 12, 24, 8, "1 (256 colours)", 0)},
      {{"a", "-info", "NONE"}, 0, report(20, 12, 24, 8, "1 (256 colours)", 0)},
      {{"a.img", "UNDEF", "-I"}, 0, report(20, 12, 24, 8, "1 (256 colours)", 0)},
      {{"a.img", "TIFF", "-I", "DEL"}, 0, report(20, 12, 24, 8, "1 (256 colours)", 0)},
      {{"a.img", "-I", "-V"}, 0, report(20, 12, 24, 8, "1 (256 colours)", 0) + version_box()},
      {{"b.img", "-I"}, 0, report(256, 12, 260, 8, "0 (129 colours)", 20)},
      {{"c.img", "PSCL", "-I"}, 0, report(30, 10, 36, 24, "2 (256 colours)", 7)},
      {{"lib.img", "-I"}, 0, report(853, 603, 856, 8, "1 (256 colours)", 0)},
      {{"missing.img", "-I"}, 1, " <<<< missing.img doesn't exist!\n"},
  };
  const std::set<std::string> before = listing();
  for (const Case &k : cases) {
    SCOPED_TRACE(k.args[0] + " " + k.args[1]);
    expect_run(korimg(k.args), k.status, k.out);
    EXPECT_EQ(listing(), before);
  }
}

// ===========================================================================
// Colour tables of the PostScript route
// ===========================================================================

// The reference tables themselves: entries of the library's tables as its
// TIFF device writes them.
TEST(KorimgTables, ReferenceEntries) {
  Install in;
  const auto &t = library_tables();
  ASSERT_EQ(t.size(), 8u);
  const int32_t small[9] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF,
                            0xFFFF00, 0xFF5500, 0x00FFFF, 0xFF00FF};
  const int32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t.at("SMAL")[i], rgb_of(small[i])) << i;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t.at("VGA")[i], rgb_of(vga[i])) << i;
  EXPECT_EQ(t.at("RAIN")[1], rgb_of(0x220044));
  EXPECT_EQ(t.at("RAIN")[30], rgb_of(0x0000FF));
  EXPECT_EQ(t.at("RAIN")[254], rgb_of(0xFF0000));
  EXPECT_EQ(t.at("RAIN")[255], rgb_of(0xFFFFFF));
  EXPECT_EQ(t.at("SPEC")[1], rgb_of(0xFF00FF));
  EXPECT_EQ(t.at("SPEC")[100], rgb_of(0x00F4FF));
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(t.at("GREY")[i], (Rgb{i, i, i}));
    EXPECT_EQ(t.at("RGRE")[i], (Rgb{255 - i, 255 - i, 255 - i}));
    EXPECT_EQ(t.at("RRAI")[i], t.at("RAIN")[255 - i]);
    EXPECT_EQ(t.at("RSPE")[i], t.at("SPEC")[255 - i]);
  }
}

// Every named table on the ramp of all 256 colour numbers: the colour file
// shows the table's entries (black beyond SMAL's 9 and VGA's 16), the grey
// file their red components (SMAL: its nine greys); REV exchanges entry 0
// and the table's last. The TIFF route keeps the colour numbers.
class KorimgTable : public ::testing::TestWithParam<const char *> {};

TEST_P(KorimgTable, RampThroughTheTable) {
  Install in;
  const std::string name = GetParam();
  const Img r = ramp();
  spit("ramp.img", image_file(r));
  const int n = table_size(name);
  for (const bool rev : {false, true}) {
    SCOPED_TRACE(rev ? "REV" : "");
    Args a = {"ramp.img", "PSCL", name, "F=c.ps"};
    if (rev) a.push_back("REV");
    expect_run(korimg(a), 0, created("PSCL", "c.ps"));
    EXPECT_EQ(ps_data("c.ps", 256, 12, true), expected_ps(r, ps_table(name, rev), true));
    a[1] = "POST";
    a[3] = "F=g.ps";
    expect_run(korimg(a), 0, created("POST", "g.ps"));
    Table grey = ps_table(name, rev);
    if (name == "SMAL") {
      grey = grey_table({0, 0, 230, 185, 95, 150, 215, 175, 110});
      if (rev) std::swap(grey[0], grey[8]);
    }
    EXPECT_EQ(ps_data("g.ps", 256, 12, false), expected_ps(r, grey, false));
    std::filesystem::remove("c.ps");
    std::filesystem::remove("g.ps");
  }
  // Spot checks of the colour file's first row.
  expect_run(korimg({"ramp.img", "PSCL", name}), 0, created("PSCL", "ramp.ps"));
  const std::vector<unsigned char> d = ps_data("ramp.ps", 256, 12, true);
  ASSERT_EQ(d.size(), 256u * 12 * 3);
  const Table &lib = library_tables().at(name);
  EXPECT_EQ((Rgb{d[3 * (n - 1)], d[3 * (n - 1) + 1], d[3 * (n - 1) + 2]}), lib[n - 1]);
  const Rgb black = {0, 0, 0};
  if (n < 256) {
    EXPECT_EQ((Rgb{d[3 * n], d[3 * n + 1], d[3 * n + 2]}), black);
  }
  EXPECT_EQ((Rgb{d[765], d[766], d[767]}), n < 256 ? black : lib[255]);
  // The TIFF route: the colour numbers of the file.
  expect_run(korimg({"ramp.img", "TIFF", name}), 0, created("TIFF", "ramp.tif"));
  const PilImage t = pil("ramp.tif");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.idx, colour_numbers(r));
}

INSTANTIATE_TEST_SUITE_P(Names, KorimgTable,
                         ::testing::Values("SMAL", "RAIN", "SPEC", "GREY", "RRAI", "RSPE", "RGRE",
                                           "VGA"));

// The grey file without a table: the reversed grey ramp (colour 0 white,
// 255 black); REV exchanges its first and last entries. Without a table
// the colour file uses RAIN.
TEST(KorimgTables, DefaultTables) {
  Install in;
  const Img r = ramp();
  spit("ramp.img", image_file(r));
  expect_run(korimg({"ramp.img", "POST"}), 0, created("POST", "ramp.ps"));
  const std::vector<unsigned char> g = ps_data("ramp.ps", 256, 12, false);
  EXPECT_EQ(g, expected_ps(r, reversed_grey(), false));
  ASSERT_EQ(g.size(), 256u * 12);
  EXPECT_EQ(g[0], 0xFF);
  EXPECT_EQ(g[255], 0x00);
  EXPECT_EQ(g[100], 155);
  expect_run(korimg({"ramp.img", "POST", "REV"}), 0, created("POST", "ramp_1.ps"));
  const std::vector<unsigned char> rev = ps_data("ramp_1.ps", 256, 12, false);
  Table t = reversed_grey();
  std::swap(t[0], t[255]);
  EXPECT_EQ(rev, expected_ps(r, t, false));
  ASSERT_EQ(rev.size(), 256u * 12);
  EXPECT_EQ(rev[0], 0x00);
  EXPECT_EQ(rev[255], 0xFF);
  EXPECT_EQ(rev[1], 254);
  expect_run(korimg({"ramp.img", "PSCL"}), 0, created("PSCL", "ramp_2.ps"));
  EXPECT_EQ(ps_data("ramp_2.ps", 256, 12, true), expected_ps(r, ps_table("RAIN"), true));
}

// A V= colour-table file: components 255 v + 0.5, clamped to 0..1; the
// entries beyond the file are black; grey files take the red components.
// A file of more than 256 records is refused.
TEST(KorimgTables, ColourTableFile) {
  Install in;
  const Img r = ramp();
  spit("ramp.img", image_file(r));
  spit("my.vlt", "0 0 0\n1 1 1\n0.5 0.2 1.5\n-0.3 0.999 0.002\n1 0 0\n");
  // 0.5 -> 128, 0.2 -> 51, 0.999 -> 255, 0.002 -> 1, beyond 1 -> 255,
  // below 0 -> 0.
  Table t(256, Rgb{0, 0, 0});
  t[1] = {255, 255, 255};
  t[2] = {128, 51, 255};
  t[3] = {0, 255, 1};
  t[4] = {255, 0, 0};
  expect_run(korimg({"ramp.img", "PSCL", "V=my.vlt"}), 0, created("PSCL", "ramp.ps"));
  EXPECT_EQ(ps_data("ramp.ps", 256, 12, true), expected_ps(r, t, true));
  expect_run(korimg({"ramp.img", "POST", "V=my.vlt", "F=g.ps"}), 0, created("POST", "g.ps"));
  EXPECT_EQ(ps_data("g.ps", 256, 12, false), expected_ps(r, t, false));
  // The TIFF route takes the file as the library's table, when all its
  // components lie in 0..1.
  spit("in.vlt", "0 0 0\n1 1 1\n0.5 0.2 1\n0 0.999 0.002\n1 0 0\n");
  expect_run(korimg({"ramp.img", "TIFF", "V=in.vlt"}), 0, created("TIFF", "ramp.tif"));
  const PilImage im = pil("ramp.tif");
  ASSERT_TRUE(im.ok);
  const Table m = map_table(im);
  EXPECT_EQ(m[0], (Rgb{0, 0, 0}));
  EXPECT_EQ(m[1], (Rgb{255, 255, 255}));
  EXPECT_EQ(m[4], (Rgb{255, 0, 0}));
  EXPECT_EQ(im.idx, colour_numbers(r));
  std::string big;
  for (int i = 0; i < 257; ++i) big += "0.5 0.5 0.5\n";
  spit("big.vlt", big);
  expect_run(korimg({"ramp.img", "PSCL", "V=big.vlt"}), 1, " <<<< Too many records in big.vlt!\n");
}

// A window dump with 129 colours (colour mode 0, colour-0 pixel 20): pixel
// 20 is colour 0, 21 colour 1, 22 colour 3, 148 colour 255 (and 19 colour
// 253); both routes agree. In colour mode 2 the pixel minus the offset is
// the colour number on the PostScript route.
TEST(KorimgColourMode, CellsOfA129ColourDump) {
  Install in;
  Img d = picture(256, 12, 256, [](int x, int) { return x; });
  d.id = "!Bitmap KORVAL X11  ";
  d.mode = 0;
  d.offset = 20;
  spit("dump.img", image_file(d));
  const std::vector<std::pair<int, int>> cells = {{20, 0},    {21, 1},   {22, 3},
                                                  {148, 255}, {19, 253}, {0, 215}};
  for (const auto &[b, c] : cells) EXPECT_EQ(colour_number(d, b), c) << b;
  expect_run(korimg({"dump.img", "PSCL"}), 0, created("PSCL", "dump.ps"));
  const std::vector<unsigned char> data = ps_data("dump.ps", 256, 12, true);
  EXPECT_EQ(data, expected_ps(d, ps_table("RAIN"), true));
  const Table rain = ps_table("RAIN");
  ASSERT_EQ(data.size(), 256u * 12 * 3);
  for (const auto &[b, c] : cells) {
    EXPECT_EQ((Rgb{data[3 * b], data[3 * b + 1], data[3 * b + 2]}), rain[c]) << b;
  }
  expect_run(korimg({"dump.img", "TIFF"}), 0, created("TIFF", "dump.tif"));
  const PilImage t = pil("dump.tif");
  ASSERT_TRUE(t.ok);
  ASSERT_EQ(t.idx.size(), 256u * 12);
  EXPECT_EQ(t.idx, colour_numbers(d));
  for (const auto &[b, c] : cells) EXPECT_EQ(static_cast<unsigned char>(t.idx[b]), c) << b;

  Img m2 = picture(256, 12, 256, [](int x, int) { return x; });
  m2.mode = 2;
  m2.offset = 10;
  spit("m2.img", image_file(m2));
  expect_run(korimg({"m2.img", "PSCL", "GREY"}), 0, created("PSCL", "m2.ps"));
  const std::vector<unsigned char> g = ps_data("m2.ps", 256, 12, true);
  ASSERT_EQ(g.size(), 256u * 12 * 3);
  EXPECT_EQ(g[3 * 10], 0);
  EXPECT_EQ(g[3 * 9], 255);
  EXPECT_EQ(g[3 * 255], 245);
}

// Depth other than 8: the PostScript route refuses it, the TIFF route
// gives the library's warning 56 and a picture of colour 0.
TEST(KorimgColourMode, OtherDepths) {
  Install in;
  Img d = pattern(20, 12);
  d.depth = 16;
  spit("d16.img", image_file(d));
  const std::string refused =
      " <<<< The colour depth of d16.img is 16: only images of depth 8 can be converted to "
      "PostScript!\n";
  expect_run(korimg({"d16.img", "POST"}), 1, refused);
  expect_run(korimg({"d16.img", "PSCL", "DEL"}), 1, refused + " <<<< d16.img is not removed!\n");
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", "d16.img"}));
  expect_run(korimg({"d16.img", "TIFF"}), 0,
             " <<<< Warning  56: Incorrect file format in wimage!   (d16.img)\n" +
                 created("TIFF", "d16.tif"));
  const PilImage t = pil("d16.tif");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.w, 20);
  EXPECT_EQ(t.h, 12);
  EXPECT_EQ(t.idx, std::string(240, '\0'));
}

// ===========================================================================
// Pictures of the library
// ===========================================================================

// plotgen's plot on the IMAG device and the demo page converted to IMAG by
// kordrv_nw (853 by 603 pixels in rows of 856 bytes): the colour file is
// the pixels through RAIN as the library's TIFF device writes it (the
// colour map of plotgen's TIFF file), the grey file the reversed grey
// ramp, the TIFF file the same colour numbers with that map; ghostscript's
// renderings agree with the pixels.
class KorimgLibraryPicture : public ::testing::TestWithParam<const char *> {};

TEST_P(KorimgLibraryPicture, ConvertedThroughTheTable) {
  Install in;
  const std::string source = GetParam();
  ASSERT_EQ(tooltest::run(KORVAL_PLOTGEN, {"TIFF", "plot.tif"}).status, 0);
  if (source == "plotgen") {
    ASSERT_EQ(tooltest::run(KORVAL_PLOTGEN, {"IMAG", "pic.img"}).status, 0);
  } else {
    const Result d = tooltest::run(std::string(tooltest::kExamples) + "/korval_demo", {});
    ASSERT_EQ(d.status, 0) << d.out;
    ASSERT_EQ(tooltest::kordrv({"korval.met", "IMAG", "F=pic.img"}).status, 0);
  }
  const Img pic = read_img("pic.img");
  ASSERT_EQ(pic.w, 853);
  ASSERT_EQ(pic.h, 603);
  ASSERT_EQ(pic.bytes, 856);
  const std::set<char> colours(pic.rows.begin(), pic.rows.end());
  EXPECT_GT(colours.size(), 8u);
  const PilImage plot = pil("plot.tif");
  ASSERT_TRUE(plot.ok);
  const Table rain = map_table(plot);
  EXPECT_EQ(rain, ps_table("RAIN"));

  expect_run(korimg({"pic.img", "PSCL"}), 0, created("PSCL", "pic.ps"));
  const std::vector<unsigned char> colour = expected_ps(pic, rain, true);
  EXPECT_TRUE(ps_data("pic.ps", 853, 603, true) == colour);
  EXPECT_GT(compare_rendering("pic.ps", 853, 603, true, colour), 5000);

  expect_run(korimg({"pic.img", "POST", "NOR"}), 0, created("POST", "pic_1.ps"));
  const std::vector<unsigned char> grey = expected_ps(pic, reversed_grey(), false);
  EXPECT_TRUE(ps_data("pic_1.ps", 853, 603, false) == grey);
  EXPECT_GT(compare_rendering("pic_1.ps", 853, 603, false, grey), 5000);

  expect_run(korimg({"pic.img", "TIFF"}), 0, created("TIFF", "pic.tif"));
  const PilImage t = pil("pic.tif");
  ASSERT_TRUE(t.ok);
  EXPECT_EQ(t.w, 853);
  EXPECT_EQ(t.h, 603);
  EXPECT_TRUE(t.idx == colour_numbers(pic));
  EXPECT_EQ(map_table(t), rain);
}

INSTANTIATE_TEST_SUITE_P(Sources, KorimgLibraryPicture, ::testing::Values("plotgen", "demo"));

// The raster device takes at most 2000 by 2000 pixels; the PostScript
// route has no such limit.
TEST(KorimgTiff, SizeLimit) {
  Install in;
  const Img pic = pattern(2001, 10);
  spit("big.img", image_file(pic));
  const std::string msg =
      " <<<< The picture of 2001 by 10 pixels is too large for the TIFF device (at most 2000 by "
      "2000)!\n";
  expect_run(korimg({"big.img", "TIFF"}), 1, msg);
  expect_run(korimg({"big.img", "TIFF", "DEL"}), 1, msg + " <<<< big.img is not removed!\n");
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", "big.img"}));
  expect_run(korimg({"big.img", "PSCL", "GREY"}), 0, created("PSCL", "big.ps"));
  EXPECT_TRUE(ps_data("big.ps", 2001, 10, true) == expected_ps(pic, ps_table("GREY"), true));
}

// ===========================================================================
// Print route and DEL
// ===========================================================================

// STUB (PSCL, different commands), STUBEQ (POST, equal commands), STUBTF
// (TIFF, different commands), STUBIM (IMAG, which korimg has not).
class Printers : public tooltest::PrintStub {
 public:
  explicit Printers(const Install &in) : PrintStub(in.path()) {
    const std::string s = command();
    in.add_devices("-\nSTUB\nPSCL\n" + s + " keep %\n" + s + " del %\n" +  //
                   "-\nSTUBEQ\nPOST\n" + s + " same %\n" + s + " same %\n" + "-\nSTUBTF\nTIFF\n" +
                   s + " keep %\n" + s + " del %\n" + "-\nSTUBIM\nIMAG\n" + s + " keep %\n" + s +
                   " del %\n");
  }
};

// Without F= the temporary kor00000.tmp gets the delete command and is
// removed after it also when the commands differ; an F= file gets the keep
// command and stays; DEL removes the input after the print.
TEST(KorimgPrint, TemporaryAndNamedFiles) {
  struct Case {
    Args args;
    Args printed;
    std::set<std::string> left;
    std::string kind;  // "colour", "grey" or "tiff"
    bool removed = false;
  };
  const Case cases[] = {
      {{"STUB"}, {"del", "kor00000.tmp"}, {}, "colour"},
      {{"STUB", "DEL", "SPEC"}, {"del", "kor00000.tmp"}, {}, "colour", true},
      {{"STUBEQ"}, {"same", "kor00000.tmp"}, {}, "grey"},
      {{"stubtf"}, {"del", "kor00000.tmp"}, {}, "tiff"},
      {{"STUBTF", "DELETE"}, {"del", "kor00000.tmp"}, {}, "tiff", true},
      {{"STUB", "F=out.ps"}, {"keep", "out.ps"}, {"out.ps"}, "colour"},
      {{"STUBEQ", "F=out.ps", "DEL"}, {"same", "out.ps"}, {"out.ps"}, "grey", true},
      {{"STUBTF", "F=out.tif"}, {"keep", "out.tif"}, {"out.tif"}, "tiff"},
  };
  const Img pic = pattern(20, 12);
  for (const Case &c : cases) {
    std::string trace;
    for (const std::string &a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    Install in;
    Printers p(in);
    spit("in.img", image_file(pic));
    Args a = {"in.img"};
    a.insert(a.end(), c.args.begin(), c.args.end());
    expect_run(korimg(a), 0, "");
    EXPECT_EQ(p.args(), c.printed);
    std::set<std::string> want = {"device.dat", "stub", "args", "printed"};
    if (!c.removed) want.insert("in.img");
    want.insert(c.left.begin(), c.left.end());
    EXPECT_EQ(listing(), want);
    const Table t = ps_table(c.args.size() > 2 && c.args[2] == "SPEC" ? "SPEC" : "RAIN");
    if (c.kind == "tiff") {
      spit("printed.tif", p.printed());
      const PilImage im = pil("printed.tif");
      ASSERT_TRUE(im.ok);
      EXPECT_EQ(im.idx, colour_numbers(pic));
    } else {
      spit("printed.ps", p.printed());
      EXPECT_EQ(ps_data("printed.ps", 20, 12, c.kind == "colour"),
                expected_ps(pic, c.kind == "colour" ? t : reversed_grey(), c.kind == "colour"));
    }
    if (!c.left.empty()) {
      EXPECT_EQ(slurp(c.printed[1]), p.printed());
    }
  }
}

// A failing or killed print command keeps the file and the input; a
// record whose emulation korimg has not is refused.
TEST(KorimgPrint, FailingCommands) {
  struct Case {
    const char *env;
    Args args;
    std::string out;
    std::string kept;
  };
  Install in;
  Printers p(in);
  const std::string cmd = p.command();
  const Case cases[] = {
      {"STUB_EXIT",
       {"STUB", "DEL"},
       " <<<< The print command ended with exit status 3: " + cmd +
           " del 'kor00000.tmp'\n"
           " <<<< Nothing is removed: kor00000.tmp is kept!\n",
       "kor00000.tmp"},
      {"STUB_KILL",
       {"STUBTF", "DEL"},
       " <<<< The print command was ended by signal 9: " + cmd +
           " del 'kor00000.tmp'\n"
           " <<<< Nothing is removed: kor00000.tmp is kept!\n",
       "kor00000.tmp"},
      {"STUB_EXIT",
       {"STUBEQ", "F=out.ps", "DEL"},
       " <<<< The print command ended with exit status 3: " + cmd +
           " same 'out.ps'\n"
           " <<<< Nothing is removed: out.ps is kept!\n",
       "out.ps"},
  };
  const Img pic = pattern(20, 12);
  spit("in.img", image_file(pic));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out);
    std::filesystem::remove(c.kept);
    tooltest::Env env(c.env, "3");
    Args a = {"in.img"};
    a.insert(a.end(), c.args.begin(), c.args.end());
    expect_run(korimg(a), 1, c.out);
    ASSERT_TRUE(exists("in.img"));
    ASSERT_TRUE(exists(c.kept));
    EXPECT_EQ(slurp(c.kept), p.printed());
  }
  expect_run(korimg({"in.img", "STUBIM"}), 1, " <<<< The emulation IMAG is not defined!\n");
}

// DEL removes the input after a complete conversion only; an output that
// cannot be written keeps it with a message.
TEST(KorimgDelete, OnlyAfterACompleteOutput) {
  struct Case {
    Args args;
    int status;
    std::string out;
    bool removed;
  };
  const Case cases[] = {
      {{"in.img", "PSCL", "DEL"}, 0, created("PSCL", "in.ps"), true},
      {{"in.img", "TIFF", "delete"}, 0, created("TIFF", "in.tif"), true},
      {{"DEL", "in.img", "POST", "F=o.ps"}, 0, created("POST", "o.ps"), true},
      {{"in.img", "PSCL", "DEL", "KEEP"}, 0, created("PSCL", "in.ps"), false},
      {{"in.img", "PSCL", "DEL", "F=nodir/x.ps"},
       1,
       " <<<< File error in nodir/x.ps\n <<<< in.img is not removed!\n",
       false},
      {{"in.img", "TIFF", "DEL", "F=nodir/x.tif"},
       1,
       " <<<< The output file nodir/x.tif could not be written completely!\n"
       " <<<< in.img is not removed!\n",
       false},
      {{"in.img", "UNDEF", "DEL"}, 1, " <<<< The device UNDEF is not defined!\n", false},
  };
  const Img pic = pattern(20, 12);
  for (const Case &c : cases) {
    std::string trace;
    for (const std::string &a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    Install in;
    spit("in.img", image_file(pic));
    expect_run(korimg(c.args), c.status, c.out);
    EXPECT_EQ(exists("in.img"), !c.removed);
    if (c.status == 0) {
      const std::string out = c.out.substr(c.out.find("file '") + 6);
      const std::string name = out.substr(0, out.find('\''));
      if (name.find(".ps") != std::string::npos) {
        EXPECT_EQ(read_ps(name).error, "");
      } else {
        const PilImage im = pil(name);
        ASSERT_TRUE(im.ok);
        EXPECT_EQ(im.idx, colour_numbers(pic));
      }
    } else {
      EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", "in.img"}));
    }
  }
}

}  // namespace
