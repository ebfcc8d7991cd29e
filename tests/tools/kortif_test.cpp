// kortif as a program: the command line, the -I report, the conversions to
// PostScript (grey and colour) and to the library's image file, the TIFF
// files it refuses, the print route through a stub print command and the
// removal of the input (DEL). The TIFF files are written here in the
// library's layout (PIL checks that they are TIFF files) or by the library
// itself (plotgen's plot and the demo page on the TIFF device); PIL, libtiff's
// tiffcp and ghostscript judge the rest. No test opens a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
using imgtest::ImageFile;
using imgtest::kPython;
using imgtest::listing;
using imgtest::pil;
using imgtest::PilImage;
using imgtest::ps_data;
using imgtest::PsImage;
using imgtest::read_image_file;
using imgtest::read_ps_image;
using imgtest::words;
using tooltest::exists;
using tooltest::Install;
using tooltest::kortif;
using tooltest::lines_of;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;
using Args = std::vector<std::string>;

// Without a display the window route ends at once with the library's stop.
[[maybe_unused]] const bool kNoDisplay = (unsetenv("DISPLAY"), true);
const std::string kNoWindow =
    " <<<< X-Window display cannot be opened!\n        **** STOP in KORINI ****\n";
const std::string kNotTiff = " <<<< The fileformat is not TIFF!\n";
const std::string kBadWindow = " >>>> Not allowed parameter in KORTIF!\n";

// The framed version box that -V prints after the job.
std::string version_box() { return imgtest::version_box("KORTIF"); }

std::string tags(int w, int h) {
  return "\nImage Width       : " + std::to_string(w) +
         "\nImage Height      : " + std::to_string(h) +
         "\nBits per Sample   : 8\nCompression       : 1\nPhotometric       : 3\n"
         "Samples per Pixel : 1\nRows per Stripe   : 1\n\n";
}

// ---------------------------------------------------------------------------
// TIFF files of the library's layout
// ---------------------------------------------------------------------------
// A palette picture: w * h colour numbers, rows from the top, and the
// colour map (256 red, 256 green, 256 blue values of 16 bits).
struct Pic {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  std::vector<unsigned> map;
  unsigned char at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// A pattern in which neighbouring pixels differ, over a map of exact
// 8-bit components (c * 257) that differ from entry to entry.
Pic pattern(int w, int h) {
  Pic p{w, h, {}, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.px.push_back(static_cast<unsigned char>((x * 11 + y * 29) % 256));
  }
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 256; ++i) p.map.push_back(((i * 37 + c * 85 + 3) % 256) * 257u);
  }
  return p;
}

class Bytes {
 public:
  explicit Bytes(bool big) : big_(big) {}
  void u16(unsigned v) {
    if (big_) {
      s_ += static_cast<char>(v >> 8 & 0xFF);
      s_ += static_cast<char>(v & 0xFF);
    } else {
      s_ += static_cast<char>(v & 0xFF);
      s_ += static_cast<char>(v >> 8 & 0xFF);
    }
  }
  void u32(uint32_t v) {
    if (big_) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  }
  // A directory entry: a single 16-bit value stands first in its value
  // field, anything longer is the 32-bit offset of its array.
  void entry(unsigned tag, unsigned type, uint32_t count, uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    if (type == 3 && count == 1) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
  }
  std::string &str() { return s_; }

 private:
  bool big_;
  std::string s_;
};

// The picture as the library writes it: "II", 42, the directory at 8 with
// eleven entries and a zero link, then h strip offsets (32 bits), h strip
// byte counts (16 bits), the colour map and the rows. big writes every
// number big-endian ("MM"); extra adds a twelfth entry (planar
// configuration 1). Both are valid TIFF files of another layout.
std::string tiff_file(const Pic &p, bool big = false, bool extra = false) {
  Bytes b(big);
  const uint32_t w = static_cast<uint32_t>(p.w), h = static_cast<uint32_t>(p.h);
  const uint32_t arrays = 146 + (extra ? 12 : 0);
  const uint32_t map_at = arrays + 6 * h;
  const uint32_t rows_at = map_at + 1536;
  b.str() += big ? "MM" : "II";
  b.u16(42);
  b.u32(8);
  b.u16(extra ? 12 : 11);
  b.entry(254, 4, 1, 0);
  b.entry(256, 3, 1, w);
  b.entry(257, 3, 1, h);
  b.entry(258, 3, 1, 8);
  b.entry(259, 3, 1, 1);
  b.entry(262, 3, 1, 3);
  b.entry(273, 4, h, h == 1 ? rows_at : arrays);
  b.entry(277, 3, 1, 1);
  b.entry(278, 3, 1, 1);
  if (h <= 2) {
    b.u16(279);
    b.u16(3);
    b.u32(h);
    b.u16(w);
    b.u16(h == 2 ? w : 0);
  } else {
    b.entry(279, 3, h, arrays + 4 * h);
  }
  if (extra) b.entry(284, 3, 1, 1);
  b.entry(320, 3, 768, map_at);
  b.u32(0);
  for (uint32_t y = 0; y < h; ++y) b.u32(rows_at + y * w);
  for (uint32_t y = 0; y < h; ++y) b.u16(w);
  for (unsigned v : p.map) b.u16(v);
  b.str().append(p.px.begin(), p.px.end());
  return b.str();
}

// ---------------------------------------------------------------------------
// What the files hold: PIL's reading of a TIFF file, the data of the
// PostScript file and the pixels of the image file
// ---------------------------------------------------------------------------
// A TIFF file of the library as a Pic, read by PIL.
Pic pil_pic(const std::string &file) {
  const PilImage im = pil(file);
  Pic p;
  if (!im.ok || im.mode != "P" || im.map.size() != 768) return p;
  p.w = im.w;
  p.h = im.h;
  p.px.assign(im.idx.begin(), im.idx.end());
  p.map = im.map;
  return p;
}

// The 8-bit component of a map value: v / 257, rounded.
int comp(unsigned v) { return static_cast<int>(v / 257.0 + 0.5); }

// What the PostScript route writes for the window of a picture: three
// bytes a pixel (the components) or one (their mean, rounded).
std::vector<unsigned char> expected_ps(const Pic &p, bool colour, int x0, int y0, int w, int h) {
  std::vector<unsigned char> d;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const int i = p.at(x, y);
      const int r = comp(p.map[i]), g = comp(p.map[256 + i]), b = comp(p.map[512 + i]);
      if (colour) {
        d.insert(d.end(), {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                           static_cast<unsigned char>(b)});
      } else {
        d.push_back(static_cast<unsigned char>((r + g + b) / 3.0 + 0.5));
      }
    }
  }
  return d;
}
std::vector<unsigned char> expected_ps(const Pic &p, bool colour) {
  return expected_ps(p, colour, 0, 0, p.w, p.h);
}

// The colour numbers of a window of a picture.
std::string indices(const Pic &p, int x0, int y0, int w, int h) {
  std::string s;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) s += static_cast<char>(p.at(x, y));
  }
  return s;
}

// The picture of an image file (its first w bytes of each row).
std::string image_pixels(const ImageFile &im) {
  std::string s;
  for (int y = 0; y < im.h; ++y) s += im.rows.substr(static_cast<size_t>(y) * im.bytes, im.w);
  return s;
}

// ===========================================================================
// Command line
// ===========================================================================

// No arguments: the help section /KORTIF of device.dat after an empty line.
TEST(KortifCommandLine, HelpWithoutArguments) {
  Install in;
  const Result r = kortif({});
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out[0], '\n');
  const std::vector<std::string> l = lines_of(r.out.substr(1));
  ASSERT_EQ(l.size(), 19u) << r.out;
  for (const std::string &s : l) EXPECT_EQ(s.substr(0, 5), "   /*") << s;
  EXPECT_EQ(l[0],
            "   /*  kortif  -  shows, converts and prints the TIFF files of KORVAL          */");
  EXPECT_EQ(l[14],
            "   /*  W=x,y,w,h  shows the part of w by h pixels from column x and row y.     */");
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat"}));
}

// The options by their first three characters, the input file, the device
// and a surplus argument, each with its message and status; a refused line
// writes nothing, an accepted one its file (size and first column and row
// of the window given).
TEST(KortifCommandLine, OptionsAndTheirMessages) {
  const std::string n56(56, 'n'), n57(57, 'n'), f60(60, 'f'), f61(61, 'f');
  const std::string missing = " <<<< The TIFF file is missing!\n";
  struct Case {
    Args args;
    int status;
    std::string out;
    std::string file;  // the PostScript file written
    bool colour = false;
    int w = 20, h = 12, x0 = 0, y0 = 0;
    std::string gone = "";  // the input removed by DEL
  };
  const std::string made = created("POST", "in.ps");
  const Case cases[] = {
      {{"-V"}, 0, version_box(), ""},
      {{"-version"}, 0, version_box(), ""},
      {{"-I"}, 1, missing, ""},
      {{"-bs", "KEEP", "W=1,1,2,2"}, 1, missing, ""},
      // Names that begin with an option word are that option.
      {{"delta.tif"}, 1, missing, ""},
      {{"norway.tif"}, 1, missing, ""},
      {{"reverse.tif", "-BS"}, 1, missing, ""},
      {{"delta.tif", "in.tif", "POST"}, 0, made, "in.ps", false, 20, 12, 0, 0, "in.tif"},
      {{"norway.tif", "in.tif", "POST"}, 0, made, "in.ps"},
      {{"./delta.tif", "POST"}, 0, created("POST", "delta.ps"), "delta.ps"},
      {{"in.tif", "POST"}, 0, made, "in.ps"},
      {{"in", "post"}, 0, made, "in.ps"},
      {{"in.tif", "PSCL"}, 0, created("PSCL", "in.ps"), "in.ps", true},
      {{"in.tif", "POST", "KEEP", "REVERSE", "NORX", "-BSX"}, 0, made, "in.ps"},
      {{"in.tif", "POST", "extra"}, 1, " >>>> Not allowed parameter extra in KORTIF!\n", ""},
      // The scan ends at a surplus argument.
      {{"in.tif", "POST", "extra", "F="}, 1, " >>>> Not allowed parameter extra in KORTIF!\n", ""},
      {{"in.tif", "F=", "POST", "extra"},
       1,
       " <<<< Not allowed output file name '' (1 to 60 characters)!\n"
       " >>>> Not allowed parameter extra in KORTIF!\n",
       ""},
      {{"in.tif", "POSTSCR"},
       1,
       " <<<< The device name POSTSCR is longer than 6 characters!\n",
       ""},
      {{"in.tif", "POSTSC"}, 1, " <<<< The device POSTSC is not defined!\n", ""},
      {{"in.tif", "POST", "F=" + f61},
       1,
       " <<<< Not allowed output file name '" + f61 + "' (1 to 60 characters)!\n",
       ""},
      {{"in.tif", "POST", "F=" + f60}, 0, created("POST", f60), f60},
      {{"in.tif", "POST", "F=o.ps"}, 0, created("POST", "o.ps"), "o.ps"},
      // ".tif" when no "." follows the directory name.
      {{"missing", "POST"}, 1, " <<<< missing.tif doesn't exist!\n", ""},
      {{"missing", "NONE"}, 1, " <<<< missing.tif doesn't exist!\n", ""},
      {{"sub", "POST"}, 1, " <<<< sub.tif doesn't exist!\n", ""},  // a directory
      {{"in.old", "POST"}, 0, made, "in.ps"},
      {{"d.x/in", "POST"}, 0, made, "in.ps"},
      {{n56, "POST"}, 0, created("POST", n56 + ".ps"), n56 + ".ps"},
      {{n57, "POST"}, 1, " <<<< The file name " + n57 + ".tif is longer than 60 characters!\n", ""},
      // NONE does nothing with the file, DEL included.
      {{"in.tif", "NONE"}, 0, "", ""},
      {{"in.tif", "none", "DEL"}, 0, "", ""},
      {{"in.tif", "NONE", "-V"}, 0, version_box(), ""},
      {{"in.tif", "POST", "-V"}, 0, made + version_box(), "in.ps"},
      // The window device of the default: no display here. DEL keeps the
      // input of an output that was not completed.
      {{"in.tif"}, 1, kNoWindow, ""},
      {{"in.tif", "DEL"}, 1, kNoWindow, ""},
      // W=: cut to the image; a window that starts outside it, a negative
      // column or row and a size below 1 are refused.
      {{"in.tif", "POST", "W=5,2,100,100"}, 0, made, "in.ps", false, 15, 10, 5, 2},
      {{"in.tif", "POST", "w=19.4,11.4,1,1"}, 0, made, "in.ps", false, 1, 1, 19, 11},
      {{"in.tif", "POST", "W=3,4,5,6"}, 0, made, "in.ps", false, 5, 6, 3, 4},
      {{"in.tif", "POST", "W=19.5,0,1,1"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=20,0,5,5"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=0,12,5,5"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=-1,0,5,5"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=0,-1,5,5"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=0,0,0,5"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=0,0,5,0"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=0,0,70000,5"}, 1, kBadWindow, ""},
      {{"in.tif", "POST", "W=1,2,3"}, 1, " <<<< Syntax error in 1,2,3\n", ""},
      // A refused value ends the scan; a syntax error does not.
      {{"in.tif", "W=-1,0,1,1", "F="}, 1, kBadWindow, ""},
      {{"in.tif", "F=", "W=-1,0,1,1"},
       1,
       " <<<< Not allowed output file name '' (1 to 60 characters)!\n" + kBadWindow,
       ""},
      {{"in.tif", "W=1", "F="},
       1,
       " <<<< Syntax error in 1\n <<<< Not allowed output file name '' (1 to 60 characters)!\n",
       ""},
  };
  const Pic pic = pattern(20, 12);
  const std::string tif = tiff_file(pic);
  for (const Case &c : cases) {
    SCOPED_TRACE(words(c.args));
    Install in;
    for (const char *name : {"in.tif", "delta.tif", "norway.tif", "reverse.tif", "in.old"}) {
      spit(name, tif);
    }
    std::filesystem::create_directories("sub.tif");
    std::filesystem::create_directories("d.x");
    spit("d.x/in.tif", tif);
    spit(n56 + ".tif", tif);
    spit(n57 + ".tif", tif);
    const std::set<std::string> before = listing();
    expect_run(kortif(c.args), c.status, c.out);
    std::set<std::string> now = listing();
    if (!c.file.empty()) {
      EXPECT_EQ(now.erase(c.file), 1u);
      EXPECT_EQ(ps_data(c.file, c.w, c.h, c.colour),
                expected_ps(pic, c.colour, c.x0, c.y0, c.w, c.h));
    }
    if (!c.gone.empty()) now.insert(c.gone);
    EXPECT_EQ(now, before);
  }
}

// W=100,0,200,50 on a 250 by 40 picture: 150 by 40 from column 100, on
// both conversion routes.
TEST(KortifCommandLine, WindowCutToThePicture) {
  Install in;
  const Pic pic = pattern(250, 40);
  spit("wide.tif", tiff_file(pic));
  expect_run(kortif({"wide.tif", "PSCL", "W=100,0,200,50"}), 0, created("PSCL", "wide.ps"));
  EXPECT_EQ(ps_data("wide.ps", 150, 40, true), expected_ps(pic, true, 100, 0, 150, 40));
  expect_run(kortif({"wide.tif", "IMAG", "W=100,0,200,50"}), 0, created("IMAG", "wide.img"));
  const ImageFile im = read_image_file("wide.img");
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.w, 150);
  EXPECT_EQ(im.h, 40);
  EXPECT_EQ(image_pixels(im), indices(pic, 100, 0, 150, 40));
}

// -I prints the tags after the job and opens nothing: no device is
// resolved (an undefined one included), no file written.
TEST(KortifCommandLine, InfoReport) {
  struct Case {
    Args args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"in.tif", "-I"}, 0, tags(300, 2)},
      {{"in", "-info"}, 0, tags(300, 2)},
      {{"-I", "in.tif", "NONE"}, 0, tags(300, 2)},
      {{"in.tif", "PSCL", "-I"}, 0, tags(300, 2)},
      {{"in.tif", "IMAG", "-i", "DEL"}, 0, tags(300, 2)},
      {{"in.tif", "UNDEF", "-I"}, 0, tags(300, 2)},
      {{"in.tif", "-I", "W=299,1,1,1"}, 0, tags(300, 2)},
      {{"in.tif", "-I", "-V"}, 0, tags(300, 2) + version_box()},
      {{"lib.tif", "-I"}, 0, tags(853, 603)},
      {{"missing.tif", "-I"}, 1, " <<<< missing.tif doesn't exist!\n"},
      {{"rgb.tif", "-I"}, 1, kNotTiff},
  };
  Install in;
  spit("in.tif", tiff_file(pattern(300, 2)));
  ASSERT_EQ(tooltest::run(KORVAL_PLOTGEN, {"TIFF", "lib.tif"}).status, 0);
  ASSERT_EQ(
      tooltest::shell(kPython +
                      " -c \"from PIL import Image; Image.new('RGB', (4, 3)).save('rgb.tif')\""),
      0);
  const std::set<std::string> before = listing();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    expect_run(kortif(c.args), c.status, c.out);
    EXPECT_EQ(listing(), before);
  }
}

// ===========================================================================
// Conversions
// ===========================================================================

// The header lines of the PostScript file: a landscape picture is turned
// unless NOR; a portrait one is not.
TEST(KortifPostScript, HeaderLines) {
  struct Case {
    int w, h;
    Args opts;
    std::string bbox, place, scale;
  };
  // 20 by 12: s = min(793/20, 552/12) = 39.65, 793 by 476 points.
  // 12 by 20: s = min(552/12, 793/20) = 39.65, 476 by 793 points.
  const Case cases[] = {
      {20,
       12,
       {},
       "20 28 496 821",
       "gsave 496 28 translate 90 rotate",
       "793 476 scale 20 12 8 [20 0 0 -12 0 12]"},
      {20,
       12,
       {"NOR"},
       "20 28 813 504",
       "gsave 20 28 translate",
       "793 476 scale 20 12 8 [20 0 0 -12 0 12]"},
      {12,
       20,
       {},
       "20 28 496 821",
       "gsave 20 28 translate",
       "476 793 scale 12 20 8 [12 0 0 -20 0 20]"},
  };
  for (const Case &c : cases) {
    for (const std::string dev : {"POST", "PSCL"}) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + dev);
      Install in;
      spit("in.tif", tiff_file(pattern(c.w, c.h)));
      Args a = {"in.tif", dev};
      a.insert(a.end(), c.opts.begin(), c.opts.end());
      expect_run(kortif(a), 0, created(dev, "in.ps"));
      const PsImage p = read_ps_image("in.ps");
      EXPECT_EQ(p.error, "");
      std::vector<std::string> want = {"%!PS-Adobe-2.0",
                                       "%%BoundingBox:  " + c.bbox,
                                       "%%Creator: KORVAL  " + imgtest::version(),
                                       p.head.size() > 3 ? p.head[3] : "",
                                       "%%EndComments",
                                       "/picstr " + std::to_string(c.w) + " string def",
                                       c.place,
                                       c.scale};
      if (dev == "PSCL") {
        want.push_back("{currentfile picstr readhexstring pop} false 3");
        want.push_back("colorimage");
      } else {
        want.push_back("{currentfile picstr readhexstring pop} image");
      }
      EXPECT_EQ(p.head, want);
      ASSERT_GE(p.head.size(), 4u);
      // "%%CreationDate: dd.mm.yy , hh:mm:ss"
      const std::string form = "%%CreationDate: 99.99.99 , 99:99:99";
      bool dated = p.head[3].size() == form.size();
      for (size_t k = 0; dated && k < form.size(); ++k) {
        dated = form[k] == '9' ? std::isdigit(static_cast<unsigned char>(p.head[3][k])) != 0
                               : p.head[3][k] == form[k];
      }
      EXPECT_TRUE(dated) << p.head[3];
    }
  }
}

// Map values are turned into components as v / 257 rounded (not v / 256,
// not v >> 8), and grey values are the rounded mean of the components.
TEST(KortifPostScript, MapValuesRounded) {
  // Entry i of the map has red, green and blue as listed; the picture shows
  // entries 0..7 in row 0 and the same in row 1 backwards.
  const unsigned red[8] = {128, 129, 385, 386, 65535, 65406, 65407, 0};
  const unsigned green[8] = {0, 0, 0, 514, 257, 65535, 32896, 771};
  const unsigned blue[8] = {0, 257, 0, 0, 0, 65535, 100, 64507};
  // v / 257 rounded: 128 -> 0, 129 -> 1, 385 -> 1, 386 -> 2, 65406 -> 254,
  // 65407 -> 255, 32896 -> 128, 100 -> 0, 64507 -> 251.
  const int want_rgb[8][3] = {{0, 0, 0},   {1, 0, 1},       {1, 0, 0},     {2, 2, 0},
                              {255, 1, 0}, {254, 255, 255}, {255, 128, 0}, {0, 3, 251}};
  // (r + g + b) / 3 rounded: 2/3 -> 1, 1/3 -> 0, 4/3 -> 1, 256/3 -> 85,
  // 764/3 -> 255, 383/3 -> 128, 254/3 -> 85.
  const int want_grey[8] = {0, 1, 0, 1, 85, 255, 128, 85};
  Pic p{10, 10, {}, std::vector<unsigned>(768, 0)};
  for (int i = 0; i < 8; ++i) {
    p.map[i] = red[i];
    p.map[256 + i] = green[i];
    p.map[512 + i] = blue[i];
  }
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x)
      p.px.push_back(static_cast<unsigned char>(y % 2 ? 7 - x % 8 : x % 8));
  }
  Install in;
  spit("m.tif", tiff_file(p));
  const Pic back = pil_pic("m.tif");  // the fixture is a TIFF file
  EXPECT_EQ(back.px, p.px);
  EXPECT_EQ(back.map, p.map);
  expect_run(kortif({"m.tif", "PSCL"}), 0, created("PSCL", "m.ps"));
  expect_run(kortif({"m.tif", "POST", "F=g.ps"}), 0, created("POST", "g.ps"));
  const std::vector<unsigned char> c = ps_data("m.ps", 10, 10, true);
  const std::vector<unsigned char> g = ps_data("g.ps", 10, 10, false);
  ASSERT_EQ(c.size(), 300u);
  ASSERT_EQ(g.size(), 100u);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(c[3 * k + j], want_rgb[k][j]);
    EXPECT_EQ(g[k], want_grey[k]);
    EXPECT_EQ(g[10 + k], want_grey[7 - k]);  // row 1
  }
}

// Pictures of the library (plotgen's plot and the demo page on the TIFF
// device): the PostScript data are the pixels through the colour map, the
// image file holds the colour numbers; a window of each, and ghostscript's
// rendering of the colour and the grey file agree with the pixels.
class KortifLibraryPicture : public ::testing::TestWithParam<const char *> {};

TEST_P(KortifLibraryPicture, ConvertedThroughTheMap) {
  Install in;
  const std::string source = GetParam();
  if (source == "plotgen") {
    ASSERT_EQ(tooltest::run(KORVAL_PLOTGEN, {"TIFF", "pic.tif"}).status, 0);
  } else {
    const Result d = tooltest::run(std::string(tooltest::kExamples) + "/korval_demo", {});
    ASSERT_EQ(d.status, 0) << d.out;
    std::filesystem::rename("korval.tif", "pic.tif");
  }
  const Pic pic = pil_pic("pic.tif");
  ASSERT_EQ(pic.w, 853);
  ASSERT_EQ(pic.h, 603);
  // A picture of more than two colours, not all of them grey.
  std::set<int> colours(pic.px.begin(), pic.px.end());
  EXPECT_GT(colours.size(), 8u);

  expect_run(kortif({"pic.tif", "PSCL"}), 0, created("PSCL", "pic.ps"));
  const std::vector<unsigned char> colour = expected_ps(pic, true);
  EXPECT_TRUE(ps_data("pic.ps", 853, 603, true) == colour);
  EXPECT_GT(compare_rendering("pic.ps", 853, 603, true, colour), 5000);

  expect_run(kortif({"pic.tif", "POST", "NOR"}), 0, created("POST", "pic_1.ps"));
  const std::vector<unsigned char> grey = expected_ps(pic, false);
  EXPECT_TRUE(ps_data("pic_1.ps", 853, 603, false) == grey);
  EXPECT_GT(compare_rendering("pic_1.ps", 853, 603, false, grey), 5000);

  expect_run(kortif({"pic.tif", "IMAG"}), 0, created("IMAG", "pic.img"));
  const ImageFile im = read_image_file("pic.img");
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.id, "!Bitmap KORVAL VIRT ");
  EXPECT_EQ(im.w, 853);
  EXPECT_EQ(im.h, 603);
  EXPECT_EQ(im.depth, 8);
  EXPECT_GE(im.bytes, 853);
  EXPECT_TRUE(image_pixels(im) == indices(pic, 0, 0, 853, 603));

  // A window in the lower right corner, cut to the picture.
  expect_run(kortif({"pic.tif", "PSCL", "W=700,500,200,200", "F=win.ps"}), 0,
             created("PSCL", "win.ps"));
  EXPECT_TRUE(ps_data("win.ps", 153, 103, true) == expected_ps(pic, true, 700, 500, 153, 103));
  expect_run(kortif({"pic.tif", "IMAG", "W=700,500,200,200", "F=win.img"}), 0,
             created("IMAG", "win.img"));
  const ImageFile wi = read_image_file("win.img");
  ASSERT_TRUE(wi.ok);
  EXPECT_EQ(wi.w, 153);
  EXPECT_EQ(wi.h, 103);
  EXPECT_TRUE(image_pixels(wi) == indices(pic, 700, 500, 153, 103));
}

INSTANTIATE_TEST_SUITE_P(Sources, KortifLibraryPicture, ::testing::Values("plotgen", "demo"));

// The raster device takes at most 2000 by 2000 pixels; W= can choose a
// window that fits. The PostScript route has no such limit.
TEST(KortifImageFile, SizeLimit) {
  Install in;
  const Pic pic = pattern(2001, 10);
  spit("big.tif", tiff_file(pic));
  expect_run(kortif({"big.tif", "IMAG"}), 1,
             " <<<< The picture of 2001 by 10 pixels is too large for the IMAG device (at most "
             "2000 by 2000)!\n");
  expect_run(kortif({"big.tif", "IMAG", "DEL"}), 1,
             " <<<< The picture of 2001 by 10 pixels is too large for the IMAG device (at most "
             "2000 by 2000)!\n <<<< big.tif is not removed!\n");
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", "big.tif"}));
  expect_run(kortif({"big.tif", "IMAG", "W=1,0,2000,10"}), 0, created("IMAG", "big.img"));
  const ImageFile im = read_image_file("big.img");
  ASSERT_TRUE(im.ok);
  EXPECT_EQ(im.w, 2000);
  EXPECT_EQ(image_pixels(im), indices(pic, 1, 0, 2000, 10));
  expect_run(kortif({"big.tif", "PSCL"}), 0, created("PSCL", "big.ps"));
  EXPECT_TRUE(ps_data("big.ps", 2001, 10, true) == expected_ps(pic, true));
}

// ===========================================================================
// TIFF files of other layouts
// ===========================================================================

// TIFF files that the library does not write are refused before anything
// is done, whatever the device: RGB, grey, palette files of PIL
// (uncompressed and LZW), a 16-bit big-endian file of PIL, the library's
// file rewritten by tiffcp (big-endian, little-endian with its directory at
// the end, LZW), and the library's layout big-endian or with a twelfth
// entry. Each of them is a TIFF file for libtiff; the last one is the
// library's file with "II" turned into "MM" only.
TEST(KortifFormat, OtherTiffFilesRefused) {
  Install in;
  const Pic pic = pattern(16, 12);
  spit("lib.tif", tiff_file(pic));
  spit("be.tif", tiff_file(pic, true));
  spit("twelve.tif", tiff_file(pic, false, true));
  std::string swapped = tiff_file(pic);
  swapped[0] = swapped[1] = 'M';
  spit("swapped.tif", swapped);
  spit("make.py", R"PY(
from PIL import Image
p = Image.new('P', (16, 12))
p.putpalette([(i * 7) % 256 for i in range(768)])
p.putdata([(x * 11 + y * 29) % 256 for y in range(12) for x in range(16)])
p.save('pil_p.tif')
p.save('pil_lzw.tif', compression='tiff_lzw')
p.convert('RGB').save('pil_rgb.tif')
p.convert('L').save('pil_grey.tif')
Image.new('I;16B', (16, 12), 300).save('pil_be16.tif')
)PY");
  ASSERT_EQ(tooltest::shell(kPython + " make.py"), 0);
  ASSERT_EQ(tooltest::shell("tiffcp -B -c none lib.tif cp_be.tif && tiffcp -L -c none lib.tif "
                            "cp_le.tif && tiffcp -c lzw lib.tif cp_lzw.tif"),
            0);
  // The fixtures: PIL reads the library's layout and its variants as the
  // same picture; libtiff takes all but the swapped file.
  for (const char *f : {"lib.tif", "be.tif", "twelve.tif", "cp_le.tif"}) {
    SCOPED_TRACE(f);
    const Pic back = pil_pic(f);
    EXPECT_EQ(back.px, pic.px);
    EXPECT_EQ(back.map, pic.map);
  }
  const std::vector<std::string> foreign = {
      "be.tif",       "twelve.tif", "pil_p.tif", "pil_lzw.tif", "pil_rgb.tif", "pil_grey.tif",
      "pil_be16.tif", "cp_be.tif",  "cp_le.tif", "cp_lzw.tif",  "swapped.tif"};
  for (const std::string &f : foreign) {
    if (f != "swapped.tif") {
      EXPECT_EQ(tooltest::shell("tiffinfo " + f + " >/dev/null 2>&1"), 0) << f;
    }
  }
  EXPECT_NE(tooltest::shell("tiffinfo swapped.tif >/dev/null 2>&1"), 0);
  // The library's own layout converts.
  expect_run(kortif({"lib.tif", "NONE"}), 0, "");
  const std::set<std::string> before = listing();
  for (const std::string &f : foreign) {
    for (const Args &rest :
         {Args{"PSCL"}, Args{"IMAG"}, Args{"NONE"}, Args{"-I"}, Args{"POST", "DEL"}}) {
      SCOPED_TRACE(f + " " + rest[0]);
      Args a = {f};
      a.insert(a.end(), rest.begin(), rest.end());
      expect_run(kortif(a), 1, kNotTiff);
    }
  }
  EXPECT_EQ(listing(), before);
}

// ===========================================================================
// Print route and DEL
// ===========================================================================

// Device records that call the stub: STUB (PSCL, different commands),
// STUBEQ (POST, equal commands), STUBIM (IMAG), STUBRM (PSCL, the delete
// command removes the file itself), STUBTF (TIFF, which kortif has not).
class Printers : public tooltest::PrintStub {
 public:
  explicit Printers(const Install &in) : PrintStub(in.path()) {
    const std::string s = command();
    in.add_devices("-\nSTUB\nPSCL\n" + s + " keep %\n" + s + " del %\n" +  //
                   "-\nSTUBEQ\nPOST\n" + s + " same %\n" + s + " same %\n" + "-\nSTUBIM\nIMAG\n" +
                   s + " keep %\n" + s + " del %\n" + "-\nSTUBRM\nPSCL\n" + s +
                   " keep %\nrm -f %\n" + "-\nSTUBTF\nTIFF\n" + s + " keep %\n" + s + " del %\n");
  }
};

// Without F= the output is the temporary kor00000.tmp, printed with the
// delete command and then removed also when the two commands differ; an
// F= file gets the keep command and stays. DEL removes the input after the
// print.
TEST(KortifPrint, TemporaryAndNamedFiles) {
  struct Case {
    Args args;                   // after the input file
    Args printed;                // the stub's arguments
    std::set<std::string> left;  // files left besides the usual ones
    std::string kind;            // "colour", "grey", "image" or "" (not printed)
    bool removed = false;        // the input is gone
  };
  const Case cases[] = {
      {{"STUB"}, {"del", "kor00000.tmp"}, {}, "colour"},
      {{"stub", "DEL"}, {"del", "kor00000.tmp"}, {}, "colour", true},
      {{"STUBEQ"}, {"same", "kor00000.tmp"}, {}, "grey"},
      {{"STUBIM"}, {"del", "kor00000.tmp"}, {}, "image"},
      {{"STUB", "F=out.ps"}, {"keep", "out.ps"}, {"out.ps"}, "colour"},
      {{"STUBEQ", "F=out.ps", "DEL"}, {"same", "out.ps"}, {"out.ps"}, "grey", true},
      {{"STUBIM", "F=out.img"}, {"keep", "out.img"}, {"out.img"}, "image"},
  };
  const Pic pic = pattern(20, 12);
  for (const Case &c : cases) {
    SCOPED_TRACE(words(c.args));
    Install in;
    Printers p(in);
    spit("in.tif", tiff_file(pic));
    Args a = {"in.tif"};
    a.insert(a.end(), c.args.begin(), c.args.end());
    expect_run(kortif(a), 0, "");
    EXPECT_EQ(p.args(), c.printed);
    std::set<std::string> want = {"device.dat", "stub"};
    if (!c.removed) want.insert("in.tif");
    if (!c.printed.empty()) want.insert({"args", "printed"});
    want.insert(c.left.begin(), c.left.end());
    EXPECT_EQ(listing(), want);
    if (c.kind == "colour" || c.kind == "grey") {
      spit("printed.ps", p.printed());
      EXPECT_EQ(ps_data("printed.ps", 20, 12, c.kind == "colour"),
                expected_ps(pic, c.kind == "colour"));
    } else if (c.kind == "image") {
      spit("printed.img", p.printed());
      const ImageFile im = read_image_file("printed.img");
      ASSERT_TRUE(im.ok);
      EXPECT_EQ(image_pixels(im), indices(pic, 0, 0, 20, 12));
    }
    if (!c.left.empty()) {
      EXPECT_EQ(slurp(c.printed[1]), p.printed());
    }
  }
}

// The STUBRM record removes the file in its own delete command: nothing
// is left and nothing is reported. The STUBTF record's emulation has no
// route in kortif.
TEST(KortifPrint, RecordsOfOtherKinds) {
  Install in;
  Printers p(in);
  spit("in.tif", tiff_file(pattern(20, 12)));
  expect_run(kortif({"in.tif", "STUBTF"}), 1, " <<<< The emulation TIFF is not defined!\n");
  expect_run(kortif({"in.tif", "STUBRM", "DEL"}), 0, "");
  EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", "stub"}));
}

// A print command that fails or is killed keeps the file (temporary or
// not) and the input (DEL), and the run ends with status 1.
TEST(KortifPrint, FailingCommands) {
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
       {"STUBEQ", "DEL"},
       " <<<< The print command was ended by signal 9: " + cmd +
           " same 'kor00000.tmp'\n"
           " <<<< Nothing is removed: kor00000.tmp is kept!\n",
       "kor00000.tmp"},
      {"STUB_EXIT",
       {"STUB", "F=out.ps", "DEL"},
       " <<<< The print command ended with exit status 3: " + cmd +
           " keep 'out.ps'\n"
           " <<<< Nothing is removed: out.ps is kept!\n",
       "out.ps"},
  };
  const Pic pic = pattern(20, 12);
  spit("in.tif", tiff_file(pic));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.out);
    std::filesystem::remove(c.kept);
    tooltest::Env env(c.env, "3");
    Args a = {"in.tif"};
    a.insert(a.end(), c.args.begin(), c.args.end());
    expect_run(kortif(a), 1, c.out);
    ASSERT_TRUE(exists("in.tif"));
    ASSERT_TRUE(exists(c.kept));
    EXPECT_EQ(ps_data(c.kept, 20, 12, c.args[0] == "STUB"), expected_ps(pic, c.args[0] == "STUB"));
  }
}

// DEL removes the input after a complete conversion only: an output that
// cannot be written keeps it with a message.
TEST(KortifDelete, OnlyAfterACompleteOutput) {
  struct Case {
    Args args;
    int status;
    std::string out;
    bool removed;
  };
  const Case cases[] = {
      {{"in.tif", "PSCL", "DEL"}, 0, created("PSCL", "in.ps"), true},
      {{"in.tif", "IMAG", "delete"}, 0, created("IMAG", "in.img"), true},
      {{"DEL", "in.tif", "POST", "F=o.ps"}, 0, created("POST", "o.ps"), true},
      {{"in.tif", "PSCL", "DEL", "KEEP"}, 0, created("PSCL", "in.ps"), false},
      {{"in.tif", "PSCL", "DEL", "F=nodir/x.ps"},
       1,
       " <<<< File error in nodir/x.ps\n <<<< in.tif is not removed!\n",
       false},
      {{"in.tif", "IMAG", "DEL", "F=nodir/x.img"},
       1,
       " <<<< The output file nodir/x.img could not be written completely!\n"
       " <<<< in.tif is not removed!\n",
       false},
      {{"in.tif", "PSCL", "DEL", "W=20,0,1,1"},
       1,
       kBadWindow + " <<<< in.tif is not removed!\n",
       false},
      {{"in.tif", "UNDEF", "DEL"}, 1, " <<<< The device UNDEF is not defined!\n", false},
  };
  const Pic pic = pattern(20, 12);
  for (const Case &c : cases) {
    SCOPED_TRACE(words(c.args));
    Install in;
    spit("in.tif", tiff_file(pic));
    expect_run(kortif(c.args), c.status, c.out);
    EXPECT_EQ(exists("in.tif"), !c.removed);
    if (c.status == 0) {
      const std::string out = c.out.substr(c.out.find("file '") + 6);
      const std::string name = out.substr(0, out.find('\''));
      ASSERT_TRUE(exists(name));
      if (name.find(".ps") != std::string::npos) {
        EXPECT_EQ(read_ps_image(name).error, "");
      } else {
        EXPECT_EQ(image_pixels(read_image_file(name)), indices(pic, 0, 0, 20, 12));
      }
    } else {
      EXPECT_EQ(listing(), (std::set<std::string>{"device.dat", "in.tif"}));
    }
  }
}

}  // namespace
