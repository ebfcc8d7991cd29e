// kordrv_nw with PostScript input: the re-interpreter of the library's own
// PostScript files (lines, boxes, characters, sectors, fonts, scale, pages,
// the colour-table choice), the replay of the image tools' PostScript image
// files into rasters, and the refusal of files that the library did not
// write or whose header or image size is damaged. The test files are made
// here, token by token as the library's writer lays them out; HPGL output
// gives exact numbers back, TIFF output is read with PIL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "korval.h"
#include "kordrv_nw.h"
#include "tool_run.h"

namespace {

using tooltest::exists;
using tooltest::Install;
using tooltest::kordrv;
using tooltest::Result;
using tooltest::shell;
using tooltest::slurp;
using tooltest::spit;

// The test page: 284.53 by 227.62 points are 1000 by 800 plot units
// (0.28452756 points per plot unit). A portrait file keeps them, a
// landscape file exchanges them (the PostScript x extent is the height).
constexpr char kBox[] = "%%BoundingBox:       0.00       0.00     284.53     227.62";
constexpr char kScale1[] =
    "  150 cm   200 cm translate 5 cm setlinewidth   1.000000  1.000000 scale";
constexpr char kScaleHalf[] =
    "  150 cm   200 cm translate 5 cm setlinewidth   0.500000  0.500000 scale";

// A PostScript file of the library: the header, a piece of the prolog, the
// scale line and the body tokens in lines of at most 78 characters; a "|"
// in the body ends a line.
std::string korps(const std::string &body, bool portrait = true, const std::string &scale = kScale1,
                  const std::string &box = kBox) {
  std::string s = std::string("%!PS-Adobe-2.0\n") + box + "\n%%Creator: KORVAL   6.3 " +
                  (portrait ? "P" : "L") +
                  "\n%%CreationDate: 01.01.2024 , 12:00:00\n%%EndComments\n"
                  "2 setlinecap 2 setlinejoin\n/cm {0.14226378 mul} def /rgb {255 div} def\n"
                  "/p  { stroke } def\n" +
                  scale + "\n";
  std::istringstream in(body);
  std::string tok, line;
  while (in >> tok) {
    if (tok == "|" || line.size() + tok.size() + 1 > 78) {
      if (!line.empty()) s += line + "\n";
      line.clear();
      if (tok == "|") continue;
    }
    line += tok + " ";
  }
  if (!line.empty()) s += line + "\n";
  return s;
}

// Plot coordinates of the file coordinates (a, b) with the file's scale.
struct Pt {
  double x, y;
};
Pt port(double a, double b, double s = 1.0) { return {s * a / 2.0, 800.0 - s * b / 2.0}; }
Pt land(double a, double b, double s = 1.0) { return {s * b / 2.0, s * a / 2.0}; }

using tooltest::hpgl_items;

// An HPGL move or draw of HPGL 401: 4 units per plot unit, y from the
// bottom over the largest page coordinate h - 1.
std::string hp(const char *pen, Pt p, int h) {
  return std::string(pen) + std::to_string(static_cast<int>(4 * p.x + 0.5)) + "," +
         std::to_string(static_cast<int>(4 * (h - 1 - p.y) + 0.5));
}

// The path of an HPGL item list: a move to where the pen already is (the
// line store going on from its last point) says nothing and is dropped.
std::vector<std::string> path_of(const std::vector<std::string> &items) {
  std::vector<std::string> out;
  std::string at;
  for (const std::string &it : items) {
    if (it.compare(0, 2, "PU") == 0 || it.compare(0, 2, "PD") == 0) {
      const std::string pos = it.substr(2);
      if (it[1] == 'U' && pos == at) continue;
      at = pos;
    }
    out.push_back(it);
  }
  return out;
}

// The points of an HPGL file in plot coordinates (page height h), without
// the closing move to the origin.
std::vector<Pt> hpgl_points(const std::string &file, int h) {
  std::vector<Pt> pts;
  const std::vector<std::string> items = hpgl_items(file);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string &it = items[i];
    if (it.size() < 3 || it[0] != 'P' || (it[1] != 'U' && it[1] != 'D')) continue;
    if (i + 1 == items.size() && it == "PU0,0") continue;
    int x = 0, y = 0;
    if (std::sscanf(it.c_str() + 2, "%d,%d", &x, &y) != 2) continue;
    pts.push_back({x / 4.0, (h - 1) - y / 4.0});
  }
  return pts;
}

struct Extent {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
};
Extent extent(const std::vector<Pt> &pts) {
  Extent e;
  for (const Pt &p : pts) {
    e.x0 = std::min(e.x0, p.x);
    e.x1 = std::max(e.x1, p.x);
    e.y0 = std::min(e.y0, p.y);
    e.y1 = std::max(e.y1, p.y);
  }
  return e;
}

// The files of the working directory.
std::set<std::string> files() {
  std::set<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// A run that must fail with one message and leave no file behind.
void expect_refused(const std::vector<std::string> &args, const std::string &message) {
  const std::set<std::string> before = files();
  const Result r = kordrv(args);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << args[0] << " " << args[1];
  EXPECT_EQ(r.out, message) << args[0] << " " << args[1];
  EXPECT_EQ(files(), before) << args[0] << " " << args[1];
}

// Converts file to HPGL as out; the items of the output.
std::vector<std::string> to_hpgl(const std::string &file, const std::string &out,
                                 std::vector<std::string> opts = {}) {
  std::vector<std::string> args = {file, "HPGL", "F=" + out};
  args.insert(args.end(), opts.begin(), opts.end());
  const Result r = kordrv(args);
  EXPECT_EQ(r.status, 0) << file << ": " << r.out;
  EXPECT_FALSE(r.timed_out);
  return hpgl_items(out);
}

// A palette TIFF as PIL sees it.
struct Raster {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  unsigned char pal[768] = {};
  int at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  std::vector<int> rgb(int index) const {
    return {pal[3 * index], pal[3 * index + 1], pal[3 * index + 2]};
  }
};

Raster read_tiff(const std::string &file) {
  Raster r;
  const std::string dump = file + ".dump";
  if (shell("/usr/bin/python3 " + std::string(KORVAL_SOURCE_DIR) + "/tests/lib/tiff_pil_dump.py " +
            file + " " + dump + " > pil.log 2>&1") != 0) {
    ADD_FAILURE() << "PIL cannot read " << file << ": " << slurp("pil.log");
    return r;
  }
  const std::string s = slurp(dump);
  const size_t nl = s.find('\n');
  if (nl == std::string::npos || std::sscanf(s.c_str(), "P %d %d", &r.w, &r.h) != 2 ||
      s.size() != nl + 1 + static_cast<size_t>(r.w) * r.h + 768) {
    ADD_FAILURE() << "unexpected PIL dump of " << file;
    r.w = r.h = 0;
    return r;
  }
  r.px.assign(s.begin() + static_cast<long>(nl + 1),
              s.begin() + static_cast<long>(nl + 1 + static_cast<size_t>(r.w) * r.h));
  for (int i = 0; i < 768; ++i) {
    r.pal[i] = static_cast<unsigned char>(s[nl + 1 + static_cast<size_t>(r.w) * r.h + i]);
  }
  return r;
}

// The library's image file: an 80-byte header whose first two numbers are
// the width and the bytes of a row, then the rows of colour numbers.
Raster read_imag(const std::string &file) {
  Raster r;
  const std::string s = slurp(file);
  int row = 0;
  if (s.size() < 80 || s.compare(0, 20, "!Bitmap KORVAL VIRT ") != 0 ||
      std::sscanf(s.c_str() + 20, "%d %d %*d %d", &r.w, &r.h, &row) != 3 || row < r.w ||
      s.size() != 80 + static_cast<size_t>(row) * r.h) {
    ADD_FAILURE() << file << " is no image file of the expected layout";
    r.w = r.h = 0;
    return r;
  }
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      r.px.push_back(static_cast<unsigned char>(s[80 + static_cast<size_t>(y) * row + x]));
    }
  }
  return r;
}

// A PostScript image file of the image tools: header, the size line and
// the image operator, then the pixel bytes as 80 hexadecimal digits a line.
std::string image_file(bool colour, int w, int h, const std::vector<int> &bytes,
                       const std::string &size_words = "") {
  char buf[200];
  std::string s = "%!PS-Adobe-2.0\n";
  std::snprintf(buf, sizeof buf, "%s %d %d %d %d\n", "%%BoundingBox: ", 20, 28, 20 + 4 * w,
                28 + 4 * h);
  s += buf;
  s += "%%Creator: KORVAL   6.3\n%%CreationDate: 01.01.2024 , 12:00:00\n%%EndComments\n";
  std::snprintf(buf, sizeof buf, "/picstr %d string def\ngsave 20 28 translate\n", w);
  s += buf;
  std::snprintf(buf, sizeof buf, "%d %d scale %s [%d 0 0 %d 0 %d]\n", 4 * w, 4 * h,
                size_words.empty() ? (std::to_string(w) + " " + std::to_string(h) + " 8").c_str()
                                   : size_words.c_str(),
                w, -h, h);
  s += buf;
  s += colour ? "{currentfile picstr readhexstring pop} false 3\ncolorimage\n"
              : "{currentfile picstr readhexstring pop} image\n";
  std::string line;
  for (int b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    line += buf;
    if (line.size() == 80) {
      s += line + "\n";
      line.clear();
    }
  }
  if (!line.empty()) s += line + "\n";
  return s + "grestore showpage\n";
}

// ---------------------------------------------------------------------------
// Lines and the operand scanner
// ---------------------------------------------------------------------------
TEST(KordrvPsc, LinesInBothOrientationsAndHostileOperands) {
  Install inst;
  const std::string huge = "99999999999999999999";
  struct Case {
    std::string name;
    bool portrait;
    std::string scale, body;
    std::vector<std::pair<const char *, Pt>> path;  // after the grey black pen
  };
  std::vector<Case> cases = {
      {"portrait",
       true,
       kScale1,
       "0 0 0 f 200 400 u 600 400 d 600 1000 d p",
       {{"PU", port(200, 400)}, {"PD", port(600, 400)}, {"PD", port(600, 1000)}}},
      {"landscape",
       false,
       kScale1,
       "0 0 0 f 200 400 u 600 400 d 600 1000 d p",
       {{"PU", land(200, 400)}, {"PD", land(600, 400)}, {"PD", land(600, 1000)}}},
      {"scale 0.5",
       true,
       kScaleHalf,
       "0 0 0 f 200 400 u 600 400 d 600 1000 d p",
       {{"PU", port(200, 400, 0.5)}, {"PD", port(600, 400, 0.5)}, {"PD", port(600, 1000, 0.5)}}},
      // Without its ninth word the scale line leaves the scale at 1.
      {"scale without its factor",
       true,
       "  150 cm   200 cm translate 5 cm setlinewidth scale",
       "0 0 0 f 200 400 u 600 400 d p",
       {{"PU", port(200, 400)}, {"PD", port(600, 400)}}},
      {"unknown words",
       true,
       kScale1,
       "0 0 0 f 200 400 u zork | gsave 600 400 d /x 1 def grestore p",
       {{"PU", port(200, 400)}, {"PD", port(600, 400)}}},
      // -120 is a negative integer: the point lies left of the page (and
      // above it in the landscape file), the segment ends on the edge.
      {"negative integer",
       true,
       kScale1,
       "0 0 0 f 200 400 u -120 400 d p",
       {{"PU", port(200, 400)}, {"PD", {0, 600}}}},
      {"negative integer landscape",
       false,
       kScale1,
       "0 0 0 f 400 200 u -120 200 d p",
       {{"PU", land(400, 200)}, {"PD", {100, 0}}}},
      // Tokens beyond any integer saturate (2^64 + 100 must not wrap to
      // 100); the segments are clipped to the page, the one wholly outside
      // is dropped.
      {"saturated",
       true,
       kScale1,
       "0 0 0 f 200 400 u " + huge + " 400 d -" + huge + " " + huge +
           " d p 200 400 u 200 18446744073709551716 d p",
       {{"PU", port(200, 400)}, {"PD", {999, 600}}, {"PU", port(200, 400)}, {"PD", {100, 0}}}},
  };
  // A path of 150 points: the store of 100 is drawn and goes on from its
  // last point, so no point and no segment is lost.
  Case many{"150 points", true, kScale1, "0 0 0 f 20 20 u", {{"PU", port(20, 20)}}};
  for (int i = 1; i < 150; ++i) {
    const int a = 20 + 12 * i, b = i % 2 ? 1500 : 20 + i;
    many.body += " " + std::to_string(a) + " " + std::to_string(b) + " d";
    many.path.push_back({"PD", port(a, b)});
  }
  many.body += " p";
  cases.push_back(many);

  for (const Case &c : cases) {
    spit("l.psc", korps(c.body, c.portrait, c.scale));
    const int h = c.portrait ? 800 : 1000;
    std::vector<std::string> want = {"SP255"};  // black of the reversed grey table
    for (const auto &[pen, p] : c.path) want.push_back(hp(pen, p, h));
    want.push_back("PU0,0");
    EXPECT_EQ(path_of(to_hpgl("l.psc", "l.hpg")), want) << c.name;
    std::remove("l.hpg");
  }
}

// ---------------------------------------------------------------------------
// Boxes, characters, sectors
// ---------------------------------------------------------------------------
TEST(KordrvPsc, FilledBoxesTakeTheirCornersInAnyOrder) {
  Install inst;
  struct Case {
    bool portrait;
    std::string corners;
    Pt a, b;  // the corners in plot coordinates
  };
  const std::vector<Case> cases = {
      {true, "200 400 600 1000", port(200, 400), port(600, 1000)},
      {true, "600 1000 200 400", port(200, 400), port(600, 1000)},
      {true, "200 1000 600 400", port(200, 400), port(600, 1000)},
      {true, "600 400 200 1000", port(200, 400), port(600, 1000)},
      {false, "200 400 600 1000", land(200, 400), land(600, 1000)},
      {false, "600 1000 200 400", land(200, 400), land(600, 1000)},
  };
  std::vector<std::string> first[2];
  for (const Case &c : cases) {
    const int h = c.portrait ? 800 : 1000;
    spit("e.psc", korps("0 0 0 f " + c.corners + " 255 0 0 e 100 100 u 300 100 d p", c.portrait));
    const std::vector<std::string> items = to_hpgl("e.psc", "e.hpg");
    std::remove("e.hpg");
    // Red from the rainbow table that the red box switched to, then the
    // colour before the box again for the line.
    ASSERT_GE(items.size(), 6u) << c.corners;
    EXPECT_EQ(items[0], "SP255");
    EXPECT_EQ(items[1], "SP254") << c.corners;
    const size_t back = std::find(items.begin() + 2, items.end(), "SP255") - items.begin();
    ASSERT_LT(back, items.size()) << c.corners;
    const std::vector<std::string> tail(items.begin() + static_cast<long>(back), items.end());
    EXPECT_EQ(path_of(tail),
              (std::vector<std::string>{
                  "SP255", hp("PU", c.portrait ? port(100, 100) : land(100, 100), h),
                  hp("PD", c.portrait ? port(300, 100) : land(300, 100), h), "PU0,0"}))
        << c.corners;
    // The filling covers the box: its x extent exactly, its y extent up to
    // the spacing of the hatch lines.
    std::vector<Pt> fill;
    for (size_t i = 2; i < back; ++i) {
      int x, y;
      if (std::sscanf(items[i].c_str() + 2, "%d,%d", &x, &y) == 2) {
        fill.push_back({x / 4.0, (h - 1) - y / 4.0});
      }
    }
    ASSERT_GT(fill.size(), 20u) << c.corners;
    const Extent e = extent(fill);
    EXPECT_DOUBLE_EQ(e.x0, std::min(c.a.x, c.b.x)) << c.corners;
    EXPECT_DOUBLE_EQ(e.x1, std::max(c.a.x, c.b.x)) << c.corners;
    EXPECT_NEAR(e.y0, std::min(c.a.y, c.b.y), 1.5) << c.corners;
    EXPECT_NEAR(e.y1, std::max(c.a.y, c.b.y), 1.5) << c.corners;
    std::vector<std::string> &ref = first[c.portrait ? 0 : 1];
    if (ref.empty()) {
      ref = items;
    } else {
      EXPECT_EQ(items, ref) << c.corners;
    }
  }
  // Boxes far off the page: the run ends normally and draws on the page only.
  const std::string huge = "99999999999999999999";
  spit("big.psc", korps("0 0 0 f -" + huge + " -" + huge + " " + huge + " " + huge + " 0 0 0 e"));
  ASSERT_FALSE(to_hpgl("big.psc", "big.hpg").empty());
  const Extent e = extent(hpgl_points("big.hpg", 800));
  EXPECT_GE(e.x0, 0.0);
  EXPECT_LE(e.x1, 1000.0);
  EXPECT_GE(e.y0, 0.0);
  EXPECT_LE(e.y1, 800.0);
}

TEST(KordrvPsc, CharactersByPositionAndHeight) {
  Install inst;
  // A character stands on its point, centred along its baseline: upright
  // it spans the height above the point; turned by 90 degrees it lies to
  // the left of the point, centred on it vertically.
  struct Case {
    std::string name;
    bool portrait;
    std::string scale, body;
    Pt at;
    double height;
    bool turned;
  };
  const std::vector<Case> cases = {
      {"default height", true, kScale1, "0 0 0 f 65 1000 800 0 c", {500, 400}, 36, false},
      {"font 20",
       true,
       kScale1,
       "0 0 0 f /Helvetica 20 font 65 1000 800 0 c",
       {500, 400},
       40,
       false},
      {"font 40",
       true,
       kScale1,
       "0 0 0 f (Times-Roman) 40 font 65 1000 800 0 c",
       {500, 400},
       80,
       false},
      {"font 40 at scale 0.5",
       true,
       kScaleHalf,
       "0 0 0 f /Helvetica 40 font 65 2000 1600 0 c",
       {500, 400},
       40,
       false},
      {"turned",
       true,
       kScale1,
       "0 0 0 f /Helvetica 40 font 65 1000 800 90 c",
       {500, 400},
       80,
       true},
      // A landscape file's angles are turned back by 90 degrees.
      {"landscape",
       false,
       kScale1,
       "0 0 0 f /Helvetica 40 font 65 800 1000 90 c",
       {500, 400},
       80,
       false},
      {"landscape turned",
       false,
       kScale1,
       "0 0 0 f /Helvetica 40 font 65 800 1000 180 c",
       {500, 400},
       80,
       true},
      // Heights that no page holds are ignored.
      {"huge font",
       true,
       kScale1,
       "0 0 0 f /Helvetica 99999999999999999999 font 65 1000 800 0 c",
       {500, 400},
       36,
       false},
      {"negative font",
       true,
       kScale1,
       "0 0 0 f /Helvetica -20 font 65 1000 800 0 c",
       {500, 400},
       36,
       false},
  };
  for (const Case &c : cases) {
    spit("c.psc", korps(c.body, c.portrait, c.scale));
    ASSERT_FALSE(to_hpgl("c.psc", "c.hpg").empty()) << c.name;
    const std::vector<Pt> pts = hpgl_points("c.hpg", c.portrait ? 800 : 1000);
    std::remove("c.hpg");
    ASSERT_GT(pts.size(), 3u) << c.name;
    const Extent e = extent(pts);
    const double across = c.turned ? e.x1 - e.x0 : e.y1 - e.y0;
    EXPECT_GE(across, 0.8 * c.height) << c.name;
    EXPECT_LE(across, c.height + 1) << c.name;
    if (c.turned) {
      EXPECT_NEAR(e.x1, c.at.x, 1.0) << c.name;
      EXPECT_NEAR((e.y0 + e.y1) / 2, c.at.y, 3.0) << c.name;
    } else {
      EXPECT_NEAR(e.y1, c.at.y, 1.0) << c.name;
      EXPECT_NEAR((e.x0 + e.x1) / 2, c.at.x, 3.0) << c.name;
    }
  }
  // Codes outside 1 to 255 draw nothing.
  spit("none.psc", korps("0 0 0 f"));
  const std::vector<std::string> none = to_hpgl("none.psc", "none.hpg");
  ASSERT_EQ(none, (std::vector<std::string>{"SP255", "PU0,0"}));
  for (const std::string code : {"0", "300", "-65", "99999999999999999999"}) {
    spit("c.psc", korps("0 0 0 f " + code + " 1000 800 0 c"));
    EXPECT_EQ(to_hpgl("c.psc", "c.hpg"), none) << code;
    std::remove("c.hpg");
  }
  // Positions and angles far beyond the page end the run normally.
  for (const std::string body :
       {"65 99999999999999999999 -99999999999999999999 0 c", "65 1000 800 -99999999999999999999 c",
        "/F 2147483647 font 65 -1000 1600 45 c"}) {
    spit("c.psc", korps("0 0 0 f " + body));
    EXPECT_FALSE(to_hpgl("c.psc", "c.hpg").empty()) << body;
    std::remove("c.hpg");
  }
}

TEST(KordrvPsc, SectorsBetweenTheirAngles) {
  Install inst;
  struct Case {
    bool portrait;
    std::string body;
    Pt centre;
    double r1, r2, a1, a2;  // plot radii, angles counter-clockwise on the page
  };
  const std::vector<Case> cases = {
      {true, "1000 800 100 300 45.05 90.00 0 0 0 sec", {500, 400}, 50, 150, 45.05, 90},
      // Landscape angles lose 90 degrees with the turned page.
      {false, "800 1000 100 300 135.05 180.00 0 0 0 sec", {500, 400}, 50, 150, 45.05, 90},
      {true, "1000 800 0 300 -120.00 -60.00 0 0 0 sec", {500, 400}, 0, 150, -120, -60},
      {true, "1000 800 200 300 -30.00 210.00 0 0 0 sec", {500, 400}, 100, 150, -30, 210},
      {true,
       "800 600 0 200 10.50 20.25 0 0 0 sec | 1200 1000 0 200 100.00 110.00 0 0 0 sec",
       {400, 500},
       0,
       100,
       10.5,
       20.25},
  };
  for (const Case &c : cases) {
    spit("s.psc", korps("0 0 0 f " + c.body, c.portrait));
    ASSERT_FALSE(to_hpgl("s.psc", "s.hpg").empty()) << c.body;
    std::vector<Pt> pts = hpgl_points("s.hpg", c.portrait ? 800 : 1000);
    std::remove("s.hpg");
    // Only the first sector around its centre (a second one lies apart).
    std::vector<Pt> mine;
    for (const Pt &p : pts) {
      if (std::hypot(p.x - c.centre.x, p.y - c.centre.y) <= c.r2 + 1) mine.push_back(p);
    }
    ASSERT_GT(mine.size(), 20u) << c.body;
    double lo = 1e9, hi = -1e9;
    for (const Pt &p : mine) {
      const double dx = p.x - c.centre.x, dy = c.centre.y - p.y;  // y upwards
      const double r = std::hypot(dx, dy);
      EXPECT_GE(r, c.r1 - 1) << c.body;
      if (r < 20) continue;  // near the centre an angle says little
      double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
      if (a < c.a1 - 5) a += 360;
      const double tol = 0.3 + 0.5 / r * 180 / std::numbers::pi;
      EXPECT_GE(a, c.a1 - tol) << c.body;
      EXPECT_LE(a, c.a2 + tol) << c.body;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
    EXPECT_NEAR(lo, c.a1, 0.5) << c.body;
    EXPECT_NEAR(hi, c.a2, 0.5) << c.body;
    double rmin = 1e9, rmax = 0;
    for (const Pt &p : mine) {
      rmin = std::min(rmin, std::hypot(p.x - c.centre.x, p.y - c.centre.y));
      rmax = std::max(rmax, std::hypot(p.x - c.centre.x, p.y - c.centre.y));
    }
    EXPECT_NEAR(rmax, c.r2, 1.0) << c.body;
    if (c.r1 > 0) {
      EXPECT_NEAR(rmin, c.r1, 1.0) << c.body;
    }
  }
  // Equal angles draw nothing; a radius far beyond the page is held to it.
  spit("none.psc", korps("0 0 0 f 1000 800 100 300 45.00 45.00 0 0 0 sec"));
  EXPECT_EQ(to_hpgl("none.psc", "none.hpg"), (std::vector<std::string>{"SP255", "PU0,0"}));
  spit("big.psc", korps("0 0 0 f 1000 800 0 99999999999999999999 0.00 90.00 0 0 0 sec"));
  ASSERT_FALSE(to_hpgl("big.psc", "big.hpg").empty());
  const Extent e = extent(hpgl_points("big.hpg", 800));
  EXPECT_GE(e.x0, 0.0);
  EXPECT_LE(e.x1, 1000.0);
  EXPECT_GE(e.y0, 0.0);
  EXPECT_LE(e.y1, 800.0);
}

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------
TEST(KordrvPsc, PageSelectionOfTheReplay) {
  Install inst;
  // Three pages, each with one line at its own height, separated as the
  // library separates them.
  auto page = [](int k) {
    return "0 0 0 f 200 " + std::to_string(1000 - 200 * k) + " u 1800 " +
           std::to_string(1000 - 200 * k) + " d p";
  };
  auto pages = [&](const std::vector<int> &ks) {
    std::string body = ks.empty() ? "0 0 0 f" : "";
    for (size_t i = 0; i < ks.size(); ++i) {
      if (i > 0) body += " copypage erasepage | ";
      body += page(ks[i]);
    }
    return korps(body + " | showpage");
  };
  spit("three.psc", pages({1, 2, 3}));
  struct Case {
    std::vector<std::string> opts;
    std::vector<int> drawn;
  };
  const std::vector<Case> cases = {
      {{}, {1, 2, 3}},          {{"P=2", "N=1"}, {2}}, {{"P=2"}, {2, 3}},
      {{"P=1", "N=2"}, {1, 2}}, {{"P=3", "N=5"}, {3}}, {{"P=4"}, {}},
  };
  for (const Case &c : cases) {
    std::string name;
    for (const std::string &o : c.opts) name += o + " ";
    std::vector<std::string> want = {"SP255"};
    for (int k : c.drawn) {
      want.push_back(hp("PU", port(200, 1000 - 200 * k), 800));
      want.push_back(hp("PD", port(1800, 1000 - 200 * k), 800));
    }
    want.push_back("PU0,0");
    EXPECT_EQ(to_hpgl("three.psc", "sel.hpg", c.opts), want) << name;
    std::remove("sel.hpg");
    // VORMIX: the same as a file of only the drawn pages.
    std::vector<std::string> args = {"three.psc", "VORM", "F=sel.met"};
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    ASSERT_EQ(kordrv(args).status, 0) << name;
    spit("only.psc", pages(c.drawn));
    ASSERT_EQ(kordrv({"only.psc", "VORM", "F=only.met"}).status, 0) << name;
    EXPECT_EQ(slurp("sel.met"), slurp("only.met")) << name;
    // A new page between the drawn pages only, none before the first.
    args[1] = "KYOC";
    args[2] = "F=sel.kyo";
    ASSERT_EQ(kordrv(args).status, 0) << name;
    const std::string kyo = slurp("sel.kyo");
    size_t breaks = 0;
    for (size_t at = kyo.find("PAGE;"); at != std::string::npos; at = kyo.find("PAGE;", at + 1)) {
      ++breaks;
    }
    EXPECT_EQ(breaks, c.drawn.empty() ? 0 : c.drawn.size() - 1) << name;
    for (const char *f : {"sel.met", "only.met", "sel.kyo"}) std::remove(f);
  }
  // On a raster, erasepage clears the page before it; copypage alone keeps it.
  spit("two.psc", korps(page(1) + " copypage erasepage | " + page(2)));
  spit("kept.psc", korps(page(1) + " copypage | " + page(2)));
  for (const char *f : {"two.psc", "kept.psc"}) {
    ASSERT_EQ(kordrv({f, "TIFF"}).status, 0) << f;
  }
  const Raster two = read_tiff("two.tif"), kept = read_tiff("kept.tif");
  ASSERT_GT(two.w, 0);
  ASSERT_EQ(kept.w, two.w);
  // Rows with ink.
  auto rows = [](const Raster &r) {
    std::set<int> ys;
    for (int y = 0; y < r.h; ++y) {
      for (int x = 0; x < r.w; ++x) {
        if (r.at(x, y) != 0) ys.insert(y);
      }
    }
    return ys;
  };
  const std::set<int> ink2 = rows(two), inkk = rows(kept);
  ASSERT_FALSE(ink2.empty());
  EXPECT_LT(*ink2.rbegin() - *ink2.begin(), 3);   // one line
  EXPECT_GT(*inkk.rbegin() - *inkk.begin(), 20);  // both lines
  EXPECT_TRUE(inkk.count(*ink2.begin()));
}

// ---------------------------------------------------------------------------
// Colour tables
// ---------------------------------------------------------------------------
TEST(KordrvPsc, ColourTableChoiceAndRainbowSwitch) {
  Install inst;
  using Rgb = std::vector<int>;
  const Rgb white = {255, 255, 255}, black = {0, 0, 0}, red = {255, 0, 0}, green = {0, 255, 0},
            blue = {0, 0, 255};
  // A line in the current colour, each at its own height.
  int n = 0;
  auto line = [&n]() {
    const std::string y = std::to_string(100 * (n++ % 12 + 1));
    return " 200 " + y + " u 1800 " + y + " d p ";
  };
  struct Case {
    std::string name;
    std::vector<std::string> opts;
    std::string body;
    std::map<int, Rgb> entries;  // palette entries of the TIFF
    std::set<Rgb> shown;         // colours of the lines, through the palette
    bool grey_table = false;     // the whole palette is the reversed grey table
  };
  std::vector<Case> cases;
  cases.push_back({"black first: reversed grey", {}, "0 0 0 f" + line(), {}, {black}, true});
  cases.push_back({"grey stays grey",
                   {},
                   "0 0 0 f" + line() + "128 128 128 f" + line(),
                   {},
                   {black, {128, 128, 128}},
                   true});
  // The first colour that is no grey gives up the grey table for the
  // rainbow table, once: the screen colours are reversed one time only.
  cases.push_back(
      {"rainbow switch once",
       {},
       "0 0 0 f" + line() + "255 0 0 f" + line() + "0 255 0 f" + line() + "0 0 0 f" + line(),
       {{0, white}, {255, black}, {254, red}},
       {black, red, green}});
  cases.push_back({"switch at a box",
                   {},
                   "0 0 0 f" + line() + "100 100 300 300 0 0 255 e",
                   {{0, white}, {255, black}},
                   {black, blue}});
  cases.push_back({"switch at a sector",
                   {},
                   "0 0 0 f" + line() + "1000 800 0 100 0.00 90.00 0 0 255 sec",
                   {{0, white}, {255, black}},
                   {black, blue}});
  // A first colour that is not black reverses the screen colours, unless
  // a box came first.
  cases.push_back({"red first", {}, "255 0 0 f" + line(), {{0, white}, {255, black}}, {red}});
  cases.push_back({"box before the first colour",
                   {},
                   "100 100 300 300 0 0 255 e 255 0 0 f" + line(),
                   {{0, black}, {255, white}},
                   {blue, red}});
  cases.push_back(
      {"box, then black", {}, "100 100 300 300 0 0 0 e 0 0 0 f" + line(), {}, {black}, true});
  // RAIN or SPEC on the command line: black first reverses the screen
  // colours; no grey table.
  cases.push_back({"RAIN, black first",
                   {"RAIN"},
                   "0 0 0 f" + line(),
                   {{0, white}, {255, black}, {254, red}},
                   {black}});
  cases.push_back({"SPEC, black first",
                   {"SPEC"},
                   "0 0 0 f" + line(),
                   {{0, white}, {255, black}, {1, {255, 0, 255}}},
                   {black}});
  cases.push_back({"RAIN, red first",
                   {"RAIN"},
                   "255 0 0 f" + line(),
                   {{0, black}, {255, white}, {254, red}},
                   {red}});
  // Another table: neither choice nor switch.
  cases.push_back({"GREY",
                   {"GREY"},
                   "0 0 0 f" + line() + "128 128 128 f" + line() + "255 0 0 f" + line(),
                   {{0, black}, {128, {128, 128, 128}}, {255, white}},
                   {{128, 128, 128}}});

  for (const Case &c : cases) {
    spit("t.psc", korps(c.body));
    std::vector<std::string> args = {"t.psc", "TIFF", "F=t.tif"};
    args.insert(args.end(), c.opts.begin(), c.opts.end());
    const Result r = kordrv(args);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.out;
    const Raster t = read_tiff("t.tif");
    std::remove("t.tif");
    ASSERT_GT(t.w, 0) << c.name;
    for (const auto &[i, rgb] : c.entries) EXPECT_EQ(t.rgb(i), rgb) << c.name << " entry " << i;
    if (c.grey_table) {
      for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(t.rgb(i), (Rgb{255 - i, 255 - i, 255 - i})) << c.name << " entry " << i;
      }
    }
    // The colours of the ink: the background is entry 0.
    std::set<Rgb> shown;
    for (unsigned char p : t.px) {
      if (p != 0) shown.insert(t.rgb(p));
    }
    EXPECT_EQ(shown, c.shown) << c.name;
  }
  // A second switch would load the rainbow table again and pass through
  // its foreground colour: HPGL shows every colour change, one per "f".
  spit("t.psc", korps(cases[2].body));
  std::vector<std::string> pens;
  for (const std::string &it : to_hpgl("t.psc", "t.hpg")) {
    if (it.compare(0, 2, "SP") == 0) pens.push_back(it);
  }
  ASSERT_EQ(pens.size(), 4u);
  EXPECT_EQ(pens[0], "SP255");
  EXPECT_EQ(pens[1], "SP254");
  EXPECT_EQ(pens[3], "SP255");
}

// getdec and indrgb themselves.
TEST(KordrvPsc, HexDigitsAndNearestColour) {
  struct Hex {
    char hi, lo;
    int value;
  };
  for (const Hex &h : std::vector<Hex>{{'F', 'f', 255},
                                       {'3', 'z', 48},
                                       {'0', '0', 0},
                                       {'a', 'B', 171},
                                       {'9', 'G', 144},
                                       {'z', '7', 7},
                                       {'-', ' ', 0}}) {
    EXPECT_EQ(kordrv::getdec(h.hi, h.lo), h.value) << h.hi << h.lo;
  }

  Install inst;
  metafl("virt");
  korini();
  float r, g, b;
  setvlt("rain");
  getind(10, &r, &g, &b);
  const int r10 = static_cast<int>(r * 255 + 0.5), g10 = static_cast<int>(g * 255 + 0.5),
            b10 = static_cast<int>(b * 255 + 0.5);
  EXPECT_EQ(kordrv::indrgb(r10, g10, b10), 10);  // an entry of its own
  EXPECT_EQ(kordrv::indrgb(255, 255, 255), 255);
  EXPECT_EQ(kordrv::indrgb(0, 0, 0), 0);
  // SMAL: only entries 0 to 8 count, though 9 to 255 keep the rainbow.
  setvlt("small");
  getind(10, &r, &g, &b);
  ASSERT_EQ(static_cast<int>(r * 255 + 0.5), r10);
  EXPECT_EQ(kordrv::indrgb(250, 250, 250), 1);  // white
  EXPECT_EQ(kordrv::indrgb(r10, g10, b10), 4);  // blue, not entry 10
  EXPECT_EQ(kordrv::indrgb(255, 128, 0), 6);    // orange
  // Grey: the median component; the first of equal distances.
  setvlt("grey");
  EXPECT_EQ(kordrv::indrgb(10, 20, 30), 20);
  EXPECT_EQ(kordrv::indrgb(250, 250, 250), 250);
  setind(5, 0.0f, 0.0f, 0.0f);  // a second black
  EXPECT_EQ(kordrv::indrgb(0, 0, 0), 0);
  setind(0, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(kordrv::indrgb(0, 0, 0), 5);
  korfin();
}

// ---------------------------------------------------------------------------
// Image files
// ---------------------------------------------------------------------------
TEST(KordrvPsc, GreyAndColourImagesReplayTheirPixels) {
  Install inst;
  // Grey (the file's name must not read as the option GREY): the replay stores 255 - v under the
  // reversed grey table, which shows the grey v again.
  const int gw = 17, gh = 12;
  std::vector<int> grey;
  for (int y = 0; y < gh; ++y) {
    for (int x = 0; x < gw; ++x) grey.push_back(x == 0 ? 255 * (y % 2) : (x * 15 + y * 7) % 256);
  }
  spit("g8.psc", image_file(false, gw, gh, grey));
  ASSERT_EQ(kordrv({"g8.psc", "TIFF"}).out, "The 'TIFF' file 'g8.tif' is created!\n");
  ASSERT_EQ(kordrv({"g8.psc", "IMAG"}).out, "The 'IMAG' file 'g8.img' is created!\n");
  const Raster gt = read_tiff("g8.tif"), gi = read_imag("g8.img");
  ASSERT_EQ(gt.w, gw);
  ASSERT_EQ(gt.h, gh);
  ASSERT_EQ(gi.w, gw);
  ASSERT_EQ(gi.h, gh);
  for (size_t i = 0; i < grey.size(); ++i) {
    const int v = grey[i];
    EXPECT_EQ(gt.px[i], 255 - v) << "pixel " << i;
    EXPECT_EQ(gt.rgb(gt.px[i]), (std::vector<int>{v, v, v})) << "pixel " << i;
    EXPECT_EQ(gi.px[i], 255 - v) << "pixel " << i;
  }

  // Colour: a row of 40 pixels is 120 bytes, one and a half data lines, so
  // pixels run across line ends. White is colour 255, black entry 0, new
  // colours take the next entries in the order they come.
  const std::vector<std::vector<int>> colours = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0},
                                                 {10, 200, 30},   {7, 7, 7}, {255, 255, 254}};
  const int cw = 40, ch = 11;
  std::vector<int> bytes, want_index;
  std::vector<std::vector<int>> want_rgb;
  for (int i = 0; i < cw * ch; ++i) {
    const int k = (i * 7 + i / 3) % static_cast<int>(colours.size());
    for (int v : colours[static_cast<size_t>(k)]) bytes.push_back(v);
    want_rgb.push_back(colours[static_cast<size_t>(k)]);
  }
  spit("colour.psc", image_file(true, cw, ch, bytes));
  ASSERT_EQ(kordrv({"colour.psc", "TIFF"}).status, 0);
  ASSERT_EQ(kordrv({"colour.psc", "IMAG"}).status, 0);
  const Raster ct = read_tiff("colour.tif"), ci = read_imag("colour.img");
  ASSERT_EQ(ct.w, cw);
  ASSERT_EQ(ct.h, ch);
  ASSERT_EQ(ci.px, ct.px);
  std::map<std::vector<int>, int> seen;
  int next = 1;
  for (size_t i = 0; i < want_rgb.size(); ++i) {
    EXPECT_EQ(ct.rgb(ct.px[i]), want_rgb[i]) << "pixel " << i;
    const std::vector<int> &c = want_rgb[i];
    int idx;
    if (c == colours[0]) {
      idx = 255;
    } else if (c == colours[1]) {
      idx = 0;
    } else if (seen.count(c)) {
      idx = seen[c];
    } else {
      idx = seen[c] = next++;
    }
    EXPECT_EQ(ct.px[i], idx) << "pixel " << i;
  }

  // More than 254 colours: the first 254 new ones get entries 1 to 254,
  // the others colour 0; white stays 255.
  const int mw = 20, mh = 16;
  std::vector<int> many;
  std::vector<bool> is_white;
  for (int i = 0; i < mw * mh; ++i) {
    const bool w = i == 3 || i == 300;
    is_white.push_back(w);
    for (int v :
         w ? std::vector<int>{255, 255, 255} : std::vector<int>{i % 200 + 1, i / 200 + 1, 77}) {
      many.push_back(v);
    }
  }
  spit("many.psc", image_file(true, mw, mh, many));
  ASSERT_EQ(kordrv({"many.psc", "TIFF"}).status, 0);
  const Raster mt = read_tiff("many.tif");
  ASSERT_EQ(mt.w, mw);
  ASSERT_EQ(mt.h, mh);
  int fresh = 0;
  for (int i = 0; i < mw * mh; ++i) {
    if (is_white[static_cast<size_t>(i)]) {
      EXPECT_EQ(mt.px[static_cast<size_t>(i)], 255) << "pixel " << i;
      continue;
    }
    ++fresh;
    if (fresh <= 254) {
      EXPECT_EQ(mt.px[static_cast<size_t>(i)], fresh) << "pixel " << i;
      EXPECT_EQ(mt.rgb(fresh), (std::vector<int>{i % 200 + 1, i / 200 + 1, 77}));
    } else {
      EXPECT_EQ(mt.px[static_cast<size_t>(i)], 0) << "pixel " << i;
    }
  }
  EXPECT_GT(fresh, 254);
}

TEST(KordrvPsc, ImagesRefusedWhereTheyCannotGo) {
  Install inst;
  std::vector<int> bytes(12 * 10, 128);
  spit("img.psc", image_file(false, 12, 10, bytes));
  // Vector formats cannot take an image: nothing is written.
  for (const char *dev : {"VORM", "HPGL", "KYOC", "CGM"}) {
    expect_refused({"img.psc", dev}, " <<<< File and device formats are not compatible!\n");
  }
  // PostScript output of PostScript input is the file itself.
  const std::set<std::string> before = files();
  const Result ps = kordrv({"img.psc", "POST"});
  EXPECT_EQ(ps.status, 0);
  EXPECT_EQ(ps.out, "The fileformat is already PostScript!\n");
  EXPECT_EQ(files(), before);
  // An image found only by the replay, beyond the lines that the format test
  // reads, still cannot go to a vector format: no "created", status 1.
  std::string late = image_file(false, 12, 10, bytes);
  late.insert(late.find("%%EndComments\n") + 14,
              std::string(12, '%') + "\n" +
                  "% pad\n% pad\n"
                  "% pad\n% pad\n% pad\n% pad\n% pad\n% pad\n% pad\n% pad\n");
  spit("late.psc", late);
  const Result lr = kordrv({"late.psc", "HPGL", "DEL"});
  EXPECT_EQ(lr.status, 1);
  EXPECT_NE(lr.out.find(" <<<< File and device formats are not compatible!\n"), std::string::npos)
      << lr.out;
  EXPECT_EQ(lr.out.find("created"), std::string::npos) << lr.out;
  EXPECT_TRUE(tooltest::exists("late.psc"));
  // An image size that is no size, or larger than 2000 pixels a side.
  for (const std::string size : {"0 10 8", "12 0 8", "3000 10 8", "12 3000 8", "-12 10 8"}) {
    spit("bad.psc", image_file(false, 12, 10, bytes, size));
    for (const char *dev : {"TIFF", "IMAG"}) {
      expect_refused({"bad.psc", dev}, " <<<< The image size of the PostScript file is damaged!\n");
    }
  }
}

// ---------------------------------------------------------------------------
// Files the library did not write, damaged headers
// ---------------------------------------------------------------------------
TEST(KordrvPsc, ForeignPostScriptIsRefusedInBothRoutes) {
  Install inst;
  ASSERT_EQ(shell("gnuplot -e \"set term postscript; set output 'g.ps'; plot sin(x)\" "
                  "> gnuplot.log 2>&1"),
            0)
      << slurp("gnuplot.log");
  spit("page.ps",
       "%!PS\n/Helvetica findfont 20 scalefont setfont\n100 100 moveto (Hello) show\n"
       "newpath 50 50 moveto 300 400 lineto stroke\nshowpage\n");
  ASSERT_EQ(shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ps2write -sOutputFile=w.ps page.ps "
                  "> gs.log 2>&1"),
            0)
      << slurp("gs.log");
  ASSERT_EQ(slurp("w.ps").compare(0, 10, "%!PS-Adobe"), 0);
  // The creator line of the library, but not as the third line.
  spit("late.ps", korps("0 0 0 f 200 400 u 600 400 d p"));
  std::string late = slurp("late.ps");
  late.insert(late.find('\n') + 1, "%%Title: moved\n");
  spit("late.ps", late);
  for (const char *file : {"g.ps", "w.ps", "late.ps"}) {
    for (const std::vector<std::string> &route :
         {std::vector<std::string>{"VORM"}, {"TIFF"}, {"POST", "S=0.5"}, {"POST", "P=2"}}) {
      std::vector<std::string> args = {file};
      args.insert(args.end(), route.begin(), route.end());
      expect_refused(args, " <<<< The PostScript file is not created by KORVAL!\n");
    }
  }
}

TEST(KordrvPsc, DamagedBoundingBoxIsRefusedInBothRoutes) {
  Install inst;
  for (const std::string box :
       {"%%BoundingBox:       0.00       0.00     284.53",
        "%%BoundingBox:", "%%BoundingBox: a b c d", "%%BoundingBox: 0 0 nan 227.62",
        "%%BoundingBox: 0 0 284.53 inf", "%%BoundingBox: 284.53 0 0 227.62"}) {
    spit("box.psc", korps("0 0 0 f 200 400 u 600 400 d p", true, kScale1, box));
    for (const std::vector<std::string> &route :
         {std::vector<std::string>{"VORM"}, {"HPGL"}, {"POST", "S=0.5"}}) {
      std::vector<std::string> args = {"box.psc"};
      args.insert(args.end(), route.begin(), route.end());
      expect_refused(args, " <<<< The BoundingBox of the PostScript file is damaged!\n");
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The rewrite keeps the font set-up of the pages it skips
// ---------------------------------------------------------------------------
TEST(KordrvPsc, RewriteOfALaterPageKeepsItsFonts) {
  Install inst;
  spit("two.psc", korps("0 0 0 f (Times-Roman) (Times-Roman-German) GermanVec ReEncodeSmall"
                        " (Times-Roman-German) 40 font 65 1000 800 0 c 200 300 u 900 300 d p"
                        " | copypage erasepage | 66 1200 900 0 c | showpage"));
  const tooltest::Result r = tooltest::kordrv({"two.psc", "POST", "P=2", "F=two2.psc"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string out = slurp("two2.psc");
  // The fonts of page 1 are defined and selected; its drawing is gone.
  EXPECT_NE(out.find("(Times-Roman) (Times-Roman-German) GermanVec ReEncodeSmall\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("(Times-Roman-German) 40 font\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(" 65 "), std::string::npos) << out;
  EXPECT_EQ(out.find(" u "), std::string::npos) << out;
  EXPECT_NE(out.find("66 1200 900 0 c"), std::string::npos) << out;
}
