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

#include "image_files.h"
#include "image_tools.h"
#include "korval.h"
#include "print_stub.h"
#include "ps_image.h"
#include "tool_run.h"

namespace {

using imgtest::compare_rendering;
using imgtest::created;
using imgtest::expect_run;
using imgtest::image_file;
using imgtest::ImageFile;
using imgtest::listing;
using imgtest::picture;
using imgtest::pil;
using imgtest::PilImage;
using imgtest::ps_data;
using imgtest::read_image_file;
using imgtest::read_ps_image;
using imgtest::words;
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
const std::string kMissing = " <<<< The image file is missing!\n";

// The framed version box that -V prints after the job.
std::string version_box() { return imgtest::version_box("KORIMG"); }

// ---------------------------------------------------------------------------
// Image files
// ---------------------------------------------------------------------------
// picture() pads the rows with bytes 0xEE, which no conversion may show.
// Every colour number once a row, from 0 to 255, in 12 rows.
ImageFile ramp() {
  return picture(256, 12, 260, [](int x, int) { return x; });
}

ImageFile pattern(int w, int h) {
  return picture(w, h, (w + 3) / 4 * 4 + 4, [](int x, int y) { return (x * 11 + y * 29) % 256; });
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

// The colour map of a TIFF file read by PIL as a table (v / 257).
Table map_table(const PilImage &im) {
  Table t(256, Rgb{0, 0, 0});
  if (im.map.size() != 768) return t;
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) t[i][c] = static_cast<int>(im.map[256 * c + i] / 257);
  }
  return t;
}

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
    for (size_t k = 0; k < files.size(); ++k) t[kTableNames[k]] = map_table(ims[k]);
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
int colour_number(const ImageFile &m, int b) {
  int i = b - m.offset;
  if (m.mode == 0) i = i == 0 ? 0 : 2 * i - 1;
  return ((i % 256) + 256) % 256;
}

// The PostScript data of a picture through a table: the three components,
// or for a grey file the red one.
std::vector<unsigned char> expected_ps(const ImageFile &m, const Table &t, bool colour) {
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
std::string colour_numbers(const ImageFile &m) {
  std::string s;
  for (int y = 0; y < m.h; ++y) {
    for (int x = 0; x < m.w; ++x) s += static_cast<char>(colour_number(m, m.at(x, y)));
  }
  return s;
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
  const ImageFile pic = pattern(20, 12);
  const std::string img = image_file(pic);
  for (const Case &c : cases) {
    SCOPED_TRACE(words(c.args));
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
  ImageFile a = pattern(20, 12);
  spit("a.img", image_file(a));
  ImageFile b = ramp();
  b.id = "!Bitmap KORVAL X11  ";
  b.mode = 0;
  b.offset = 20;
  spit("b.img", image_file(b));
  ImageFile c = pattern(30, 10);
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
  const ImageFile r = ramp();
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
  const ImageFile r = ramp();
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
  const ImageFile r = ramp();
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
  ImageFile d = picture(256, 12, 256, [](int x, int) { return x; });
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

  ImageFile m2 = picture(256, 12, 256, [](int x, int) { return x; });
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
  ImageFile d = pattern(20, 12);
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
  const ImageFile pic = read_image_file("pic.img");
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
  const ImageFile pic = pattern(2001, 10);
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
  const ImageFile pic = pattern(20, 12);
  for (const Case &c : cases) {
    SCOPED_TRACE(words(c.args));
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
  const ImageFile pic = pattern(20, 12);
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
  const ImageFile pic = pattern(20, 12);
  for (const Case &c : cases) {
    SCOPED_TRACE(words(c.args));
    Install in;
    spit("in.img", image_file(pic));
    expect_run(korimg(c.args), c.status, c.out);
    EXPECT_EQ(exists("in.img"), !c.removed);
    if (c.status == 0) {
      const std::string out = c.out.substr(c.out.find("file '") + 6);
      const std::string name = out.substr(0, out.find('\''));
      if (name.find(".ps") != std::string::npos) {
        EXPECT_EQ(read_ps_image(name).error, "");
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
