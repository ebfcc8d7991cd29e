// korhpj's printer files judged by decoders of the printer languages
// (printer_decode.h): every printer kind's picture of a test plot must
// match the library's own rasterisation of the same plot (its TIFF device,
// read back by PIL) at the place the page geometry gives; banding must not
// change a single byte; the line dots must be those of a plain Bresenham
// walk; and a picture that spills to the vector buffer file must come out
// as it does from memory, with the spill file gone after every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hpj_unx.h"
#include "core/kernel.h"
#include "printer_decode.h"
#include "tool_run.h"

namespace {

using printer::Picture;
using tooltest::Install;

const char *kKorhpj = KORVAL_KORHPJ;

// ---------------------------------------------------------------------------
// Printer kinds and the page geometry
// ---------------------------------------------------------------------------
struct Kind {
  const char *name;
  int code;
  int planes;  // PCL planes; 0 for Epson FX
  int resx, resy, maxx, maxy;
  bool pcl() const { return planes > 0; }
  int colours() const { return pcl() ? 1 << planes : 2; }
  int group() const { return code == 701 ? 8 : 24; }  // Epson rows per print line group
};

const Kind kKinds[] = {
    {"PCL1", 601, 1, 300, 300, 2352, 3200}, {"PCL2", 602, 1, 300, 300, 2352, 3200},
    {"PCL3", 603, 3, 180, 180, 1440, 1920}, {"PCL4", 604, 4, 150, 150, 1200, 1600},
    {"PCL5", 605, 4, 90, 90, 720, 960},     {"FX81", 701, 0, 120, 72, 944, 792},
    {"FX82", 702, 0, 120, 216, 944, 2376},  {"FX83", 703, 0, 240, 216, 1888, 2376},
};

const Kind &kind(const std::string &name) {
  for (const Kind &k : kKinds) {
    if (name == k.name) return k;
  }
  return kKinds[0];
}

// Where the picture lies on the printed page (default page, no FUL).
struct Layout {
  bool turned = false;
  float s = 0.0f;          // cm per buffer unit
  int cols = 0, rows = 0;  // the picture's dots
  int left = 0, top = 0;   // margins (top: empty rows sent)
  int width = 0;           // dots of a sent row
  int total_rows = 0;      // rows sent (top margin included)
};

Layout layout(const Kind &k, int nx, int ny, float scale = 1.0f) {
  Layout g;
  nx = std::max(nx, 1);
  ny = std::max(ny, 1);
  const float fx = static_cast<float>(nx), fy = static_cast<float>(ny);
  g.turned = nx > ny;
  float s = g.turned ? std::min(25.4f / fx, 17.78f / fy) : std::min(17.78f / fx, 25.4f / fy);
  s = k.pcl() ? std::min(s, scale / 200.0f) : std::min(s, 0.005f) * scale;
  g.s = s;
  const float dx = s * static_cast<float>(k.resx) / 2.54f,
              dy = s * static_cast<float>(k.resy) / 2.54f;
  g.cols = static_cast<int>(static_cast<double>(dx) * (g.turned ? ny : nx) + 1.5);
  g.rows = static_cast<int>(static_cast<double>(dy) * (g.turned ? nx : ny) + 1.5);
  g.left = std::max(0, (k.maxx - g.cols) / 2);
  g.width = g.cols + g.left;
  if (k.pcl()) {
    g.width = (g.width + 15) / 16 * 16;
    g.top = std::max(0, (k.maxy - g.rows) / 2);
    g.total_rows = g.top + g.rows;
  } else {
    g.width += g.width % 2;
    const int padded = (g.rows + k.group() - 1) / k.group() * k.group();
    g.top = std::max(0, (k.maxy - padded) / 2) / k.group() * k.group();
    g.total_rows = g.top + padded;
  }
  return g;
}

// The palette index of colour number n with the built-in table RAIN.
int palette_index(int n, int colours) {
  if (n == 0) return 0;
  if (colours == 2) return 1;
  if (colours == 8) {
    static const int map[8] = {1, 2, 3, 4, 5, 2, 6, 7};
    const int m = n % 8 == 0 ? 8 : n % 8;
    return n < 0 ? 0 : map[m - 1];
  }
  if (n < 0) return 0;
  if (n % 256 == 0 || n == 255) return 15;
  return static_cast<int>((n % 256 - 1) * 13.0 / 253.0 + 1.5);
}

// ---------------------------------------------------------------------------
// Test plots, drawn by the library
// ---------------------------------------------------------------------------
enum class Plot { landscape, portrait, spiral };

const int kLineColours[] = {1, 2, 3, 4, 5, 7, 8, 30, 60, 90, 128, 160, 200, 254, 255};

void page_of(Plot p, int *w, int *h) {
  *w = p == Plot::portrait ? 600 : 1000;
  *h = p == Plot::portrait ? 900 : 500;
}

// Lines at many slopes in many colours, a solid block in the upper left
// corner (so that a turned or mirrored picture cannot pass), hatched areas,
// text and a frame along the page border; the spiral plot adds a spiral of
// 40000 short segments, more triples than the vector buffer keeps in memory.
void draw(Plot p) {
  int w, h;
  page_of(p, &w, &h);
  setclr(255);
  line(0, 0, w - 1, 0);
  line(w - 1, 0, w - 1, h - 1);
  line(w - 1, h - 1, 0, h - 1);
  line(0, h - 1, 0, 0);
  const int cx = w / 2, cy = h / 2, rad = std::min(w, h) * 2 / 5;
  for (int i = 0; i < 30; ++i) {
    const double a = 2.0 * M_PI * i / 30.0 + 0.05;
    setclr(kLineColours[i % 15]);
    line(cx, cy, cx + static_cast<int>(rad * std::cos(a)),
         cy + static_cast<int>(rad * std::sin(a)));
  }
  const int bx[4] = {20, w / 4, w / 4, 20};
  const int by[4] = {20, 20, h / 5, h / 5};
  shdpat(16);
  setclr(200);
  areaf(bx, by, 4);
  const int tx[3] = {w * 3 / 4, w - 30, w * 3 / 4};
  const int ty[3] = {h * 3 / 5, h - 30, h - 30};
  shdpat(3);
  setclr(60);
  areaf(tx, ty, 3);
  const int qx[4] = {30, w / 5, w / 6, 40};
  const int qy[4] = {h * 3 / 5, h * 2 / 3, h - 40, h - 50};
  shdpat(12);
  setclr(128);
  areaf(qx, qy, 4);
  shdpat(0);
  setclr(30);
  height(40);
  messag("KORHPJ", w / 3, h - 80);
  if (p == Plot::spiral) {
    setclr(90);
    const int n = 40000;
    double x0 = cx, y0 = cy;
    for (int i = 1; i <= n; ++i) {
      const double t = 30.0 * 2.0 * M_PI * i / n, r = 5.0 + 0.9 * rad * i / n;
      const double x1 = cx + r * std::cos(t), y1 = cy + r * std::sin(t);
      line(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1));
      x0 = x1;
      y0 = y1;
    }
  }
}

// Writes the plot on a device of the library into file (TIFF of w by h
// pixels: the page fills the picture); the name the library wrote.
std::string plot(Plot p, const char *device, const std::string &file, int tw = 0, int th = 0) {
  int w, h;
  page_of(p, &w, &h);
  std::remove(file.c_str());
  metafl(device);
  setfil(file.c_str());
  page(w, h);
  sclfac(1.0f);
  sclmod(tw > 0 ? "FULL" : "DOWN");
  if (tw > 0) winsiz(tw, th);
  korini();
  unit(0);
  draw(p);
  korfin();
  const char *name = "";
  EXPECT_EQ(qqgout(&name), 1) << device;
  return name;
}

// The library's TIFF of the plot, read by PIL: colour numbers per pixel.
Picture library_raster(Plot p, int tw, int th) {
  const std::string tif = plot(p, "TIFF", "ref.tif", tw, th);
  const std::string raw = run_output(
      "/usr/bin/python3 -c 'import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
      "assert im.mode == \"P\", im.mode\nsys.stdout.buffer.write(b\"%d %d \" % im.size + "
      "im.tobytes())' " +
      tif);
  Picture t;
  size_t used = 0;
  if (std::sscanf(raw.c_str(), "%d %d %zn", &t.width, &t.height, &used) != 2) {
    ADD_FAILURE() << "PIL did not read " << tif << ": " << raw.substr(0, 200);
    return Picture{};
  }
  t.dots.assign(raw.begin() + static_cast<long>(used), raw.end());
  EXPECT_EQ(t.dots.size(), static_cast<size_t>(t.width) * t.height);
  t.dots.resize(static_cast<size_t>(t.width) * t.height);
  return t;
}

// ---------------------------------------------------------------------------
// Decoding and comparing
// ---------------------------------------------------------------------------
// The printer file as a picture of palette indices at the printer's own
// resolution, after the checks of its command stream.
Picture decode(const Kind &k, const std::string &bytes, const Layout &g) {
  if (k.pcl()) {
    const printer::Pcl d = printer::decode_pcl(bytes);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.resolution, k.resx);
    EXPECT_EQ(d.planes, k.planes);
    EXPECT_EQ(d.raster_width, k.code == 601 ? -1 : g.width);
    EXPECT_EQ(d.compression, k.code == 602 ? 1 : 0);
    EXPECT_EQ(d.starts, 1);
    EXPECT_EQ(d.ends, 1);
    EXPECT_EQ(d.rows, g.total_rows);
    EXPECT_EQ(d.picture.width, g.width);
    if (!d.commands.empty()) {
      EXPECT_EQ(d.commands[0], k.code == 601 ? "*t300R" : "*r" + std::to_string(g.width) + "S");
    }
    if (k.colours() > 2) {
      EXPECT_EQ(d.palette.size(), static_cast<size_t>(k.colours()));
      // The 8-colour table, and the rainbow table of 16 colours.
      static const int vl8[8][3] = {{90, 88, 85}, {4, 4, 6},    {51, 8, 14}, {3, 26, 22},
                                    {4, 4, 29},   {89, 83, 13}, {2, 22, 64}, {53, 5, 25}};
      static const int rain[3][16] = {
          {90, 13, 13, 0, 0, 0, 0, 0, 0, 43, 75, 100, 100, 100, 100, 4},
          {88, 0, 0, 14, 44, 72, 100, 100, 100, 100, 100, 95, 63, 32, 0, 4},
          {85, 27, 87, 100, 100, 100, 97, 67, 3, 0, 0, 0, 0, 0, 0, 6}};
      for (int i = 0; i < k.colours(); ++i) {
        const std::array<int, 3> want =
            k.colours() == 8 ? std::array<int, 3>{vl8[i][0], vl8[i][1], vl8[i][2]}
                             : std::array<int, 3>{rain[0][i], rain[1][i], rain[2][i]};
        const std::array<int, 3> none = {-1, -1, -1};
        EXPECT_EQ(d.palette.count(i) ? d.palette.at(i) : none, want) << "palette index " << i;
      }
      if (k.colours() == 8) {
        // Index 2 as four commands in this order.
        const std::vector<std::string> two = {"*v51A", "*v8B", "*v14C", "*v2I"};
        EXPECT_NE(std::search(d.commands.begin(), d.commands.end(), two.begin(), two.end()),
                  d.commands.end());
      }
    } else {
      EXPECT_TRUE(d.palette.empty());
    }
    return d.picture;
  }
  const printer::Epson e = printer::decode_epson(bytes);
  EXPECT_EQ(e.error, "");
  EXPECT_EQ(e.column_dpi, k.resx);
  EXPECT_EQ(e.position * k.resy, g.total_rows * 216);
  EXPECT_EQ(e.picture.width, g.width);
  // Rows of 1/216 inch become printer rows (FX81: every third).
  const int step = 216 / k.resy;
  Picture p;
  p.extend(e.picture.width, (e.picture.height + step - 1) / step);
  long off_grid = 0;
  for (int r = 0; r < e.picture.height; ++r) {
    for (int c = 0; c < e.picture.width; ++c) {
      if (!e.picture.at(c, r)) continue;
      if (r % step != 0) ++off_grid;
      p.put(c, r / step, 1);
    }
  }
  EXPECT_EQ(off_grid, 0) << "dots between the rows of " << k.name;
  // FX81 advances a print line at a time; the 216-dpi printers print each
  // group of 24 rows in three passes one row apart.
  for (size_t i = 0; i < e.advances.size(); ++i) {
    const int a = e.advances[i];
    EXPECT_TRUE(a == 24 || (k.code != 701 && (a == 1 || a == 22))) << "ESC J " << a;
  }
  return p;
}

// Compares the printer's picture with the library's raster of the same
// plot placed where the geometry puts it. Each raster pixel of colour n is
// mapped onto the printer grid with palette index palette_index(n); for
// every index, nearly every printer dot must have a raster dot of the same
// index within one dot, and the other way round. No printer dot may lie
// outside the picture.
void compare(const Kind &k, const Picture &got, const Picture &ref, const Layout &g) {
  const int res = std::max(k.resx, k.resy);
  const double fx = static_cast<double>(k.resx) / res, fy = static_cast<double>(k.resy) / res;
  Picture want;
  want.extend(std::max(got.width, g.width), std::max(got.height, g.total_rows));
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const int n = ref.at(x, y);
      if (n == 0) continue;
      const int u = g.turned ? y : x, v = g.turned ? ref.width - 1 - x : y;
      want.put(g.left + static_cast<int>(std::lround(u * fx)),
               g.top + static_cast<int>(std::lround(v * fy)), palette_index(n, k.colours()));
    }
  }
  const int tol = 1;
  auto near = [&](const Picture &in, int c, int r, int idx) {
    for (int dr = -tol; dr <= tol; ++dr) {
      for (int dc = -tol; dc <= tol; ++dc) {
        if (in.at(c + dc, r + dr) == idx) return true;
      }
    }
    return false;
  };
  long outside = 0;
  for (int idx = 1; idx < k.colours(); ++idx) {
    long n_got = 0, n_want = 0, miss_got = 0, miss_want = 0;
    for (int r = 0; r < want.height; ++r) {
      for (int c = 0; c < want.width; ++c) {
        if (got.at(c, r) == idx) {
          ++n_got;
          if (!near(want, c, r, idx)) ++miss_got;
          if (c < g.left || c >= g.left + g.cols || r < g.top || r >= g.top + g.rows) ++outside;
        }
        if (want.at(c, r) == idx) {
          ++n_want;
          if (!near(got, c, r, idx)) ++miss_want;
        }
      }
    }
    SCOPED_TRACE(std::string(k.name) + " palette index " + std::to_string(idx));
    EXPECT_EQ(n_got == 0, n_want == 0) << n_got << " printed dots, " << n_want << " raster dots";
    if (n_got > 0 && n_want > 0) {
      EXPECT_LE(miss_got, n_got / 100)
          << "printed dots without a raster dot: " << miss_got << " of " << n_got;
      EXPECT_LE(miss_want, n_want / 100)
          << "raster dots without a printed dot: " << miss_want << " of " << n_want;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(got.count(), 1000) << k.name;
}

// Files named *.buf in the working directory.
std::vector<std::string> spill_files() {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(".")) {
    if (e.path().extension() == ".buf") out.push_back(e.path().filename().string());
  }
  return out;
}

// The extent of a plot file as korhpj's reader finds it (the VORMIX page,
// raised by the points beyond it).
void extent_of(const std::string &file, int *nx, int *ny) {
  std::FILE *fp = std::fopen(file.c_str(), "rb");
  ASSERT_NE(fp, nullptr) << file;
  korhpj::clrbuf();
  const int rc = file.size() > 4 && file.substr(file.size() - 4) == ".cgm" ? korhpj::cgm001(fp)
                                                                           : korhpj::gks001(fp);
  std::fclose(fp);
  EXPECT_EQ(rc, 0) << file;
  *nx = korhpj::nxres();
  *ny = korhpj::nyres();
  korhpj::rmbuf();
}

// Runs korhpj on the plot for a printer kind and judges its printer file.
void judge(Plot p, const Kind &k, const std::string &met) {
  SCOPED_TRACE(k.name);
  int nx = 0, ny = 0;
  extent_of(met, &nx, &ny);
  const Layout g = layout(k, nx, ny);
  const std::string out = std::string(k.name) + ".prn";
  std::remove(out.c_str());
  const tooltest::Result r = tooltest::run(kKorhpj, {met, k.name, "F=" + out});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("file '" + out + "' is created"), std::string::npos) << r.out;
  EXPECT_EQ(spill_files(), std::vector<std::string>{});
  const Picture got = decode(k, tooltest::slurp(out), g);
  // The library's raster at the printer's finer resolution, the picture's
  // size in dots in the page's own orientation.
  const float d = g.s * static_cast<float>(std::max(k.resx, k.resy)) / 2.54f;
  const Picture ref = library_raster(p, static_cast<int>(static_cast<double>(d) * nx + 1.5),
                                     static_cast<int>(static_cast<double>(d) * ny + 1.5));
  compare(k, got, ref, g);
}

TEST(KorhpjRaster, EveryPrinterPrintsTheLibrarysPicture) {
  Install dir;
  for (Plot p : {Plot::landscape, Plot::portrait}) {
    SCOPED_TRACE(p == Plot::landscape ? "landscape" : "portrait");
    const std::string met = plot(p, "VORM", "pic.met");
    for (const Kind &k : kKinds) judge(p, k, met);
  }
}

// The page geometry of a 10 by 5 cm picture (VORMIX header 10.0 and 5.0)
// on PCL1 with the default page: turned, 591 by 1182 dots, left margin 880,
// rows of 1472 dots, 1009 empty rows above it. The frame along the page
// border reaches all four edges of the picture.
TEST(KorhpjRaster, TenByFiveCentimetresOnPcl1) {
  Install dir;
  const std::string met = plot(Plot::landscape, "VORM", "pic.met");
  ASSERT_EQ(tooltest::slurp(met).substr(0, 21), "      10.0       5.0\n");
  const tooltest::Result r = tooltest::run(kKorhpj, {"pic", "PCL1"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "The 'PCL1' file 'kor00000.tmp' is created!\n");
  const printer::Pcl d = printer::decode_pcl(tooltest::slurp("kor00000.tmp"));
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.picture.width, 1472);
  EXPECT_EQ(d.rows, 1009 + 1182);
  ASSERT_GE(d.commands.size(), 2u + 1009);
  EXPECT_EQ(d.commands[0], "*t300R");
  EXPECT_EQ(d.commands[1], "*r0A");
  int c0 = d.picture.width, c1 = -1, r0 = d.picture.height, r1 = -1;
  for (int y = 0; y < d.picture.height; ++y) {
    for (int x = 0; x < d.picture.width; ++x) {
      if (!d.picture.at(x, y)) continue;
      c0 = std::min(c0, x);
      c1 = std::max(c1, x);
      r0 = std::min(r0, y);
      r1 = std::max(r1, y);
    }
  }
  EXPECT_EQ(c0, 880);
  EXPECT_EQ(c1, 880 + 591 - 1);
  EXPECT_EQ(r0, 1009);
  EXPECT_EQ(r1, 1009 + 1182 - 1);
}

// ---------------------------------------------------------------------------
// The rasterisers called directly
// ---------------------------------------------------------------------------
struct Triple {
  int x, y, code;
};

// Fills the vector buffer with the triples, the end triple and the extent.
void store(const std::vector<Triple> &t, int nx, int ny) {
  korhpj::clrbuf();
  korhpj::setres(nx, ny);
  for (const Triple &v : t) ASSERT_TRUE(korhpj::wtbuf(v.x, v.y, v.code));
  ASSERT_TRUE(korhpj::wtbuf(0, 0, 999));
}

// The printer file of the vector buffer in bands of band_words words.
std::string rasterise(const korhpj::Run &r, long band_words, int *rc = nullptr) {
  std::FILE *f = std::tmpfile();
  const int status =
      r.ndev < 700 ? korhpj::hpjfil(r, f, band_words) : korhpj::fxfil(r, f, band_words);
  if (rc) {
    *rc = status;
  } else {
    EXPECT_EQ(status, 0);
  }
  std::string out(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  if (!out.empty() && std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  std::fclose(f);
  return out;
}

// Lines at every slope (fans around centres near the band edges, long
// shallow and steep lines, a zig-zag polyline) with colour changes, and a
// first draw without any move before it.
std::vector<Triple> fan_picture(int nx, int ny) {
  std::vector<Triple> t = {{nx / 3, ny / 7, 2}};
  int colour = 0;
  const int centres[3][2] = {{nx / 2, ny / 2}, {nx / 5, ny * 4 / 5}, {nx * 4 / 5, ny / 4}};
  for (const auto &c : centres) {
    for (int a = 0; a < 360; a += 2) {
      if (a % 14 == 0) t.push_back({kLineColours[colour++ % 15], 0, 4});
      const double rad = a * M_PI / 180.0, len = std::min(nx, ny) * 0.45;
      t.push_back({c[0], c[1], 3});
      t.push_back({std::clamp(static_cast<int>(c[0] + len * std::cos(rad)), 0, nx),
                   std::clamp(static_cast<int>(c[1] + len * std::sin(rad)), 0, ny), 2});
    }
  }
  t.push_back({0, 0, 3});
  t.push_back({nx, 3, 2});  // shallow, across the whole width
  t.push_back({0, ny, 3});
  t.push_back({nx, ny - 7, 2});
  t.push_back({5, 0, 3});
  t.push_back({9, ny, 2});  // steep, across every band
  t.push_back({0, 0, 3});
  for (int i = 1; i <= 40; ++i) t.push_back({nx * i / 40, i % 2 ? ny : 0, 2});
  return t;
}

// Words of one band row of the rasteriser and the rows a band holds at least.
void band_unit(const Kind &k, const Layout &g, long *words, long *rows) {
  *words = k.pcl() ? static_cast<long>(g.width / 16) * k.planes : (g.width + 15) / 16;
  *rows = k.pcl() ? 1 : k.group();
}

// Bands of one row (or one Epson group), of a few rows, and one band for
// the whole picture give the same printer file, byte for byte.
TEST(KorhpjRaster, BandsLeaveNoSeams) {
  Install dir;
  for (const char *name : {"PCL1", "PCL4", "FX81", "FX83"}) {
    for (const auto &ext : {std::pair<int, int>{1000, 1000}, std::pair<int, int>{1300, 700}}) {
      const Kind &k = kind(name);
      SCOPED_TRACE(std::string(name) + " " + std::to_string(ext.first) + "x" +
                   std::to_string(ext.second));
      store(fan_picture(ext.first, ext.second), ext.first, ext.second);
      korhpj::Run r;
      r.ndev = k.code;
      const Layout g = layout(k, ext.first, ext.second);
      long words, rows;
      band_unit(k, g, &words, &rows);
      ASSERT_LT(g.total_rows * words, korhpj::kBandWords);  // the default is one band
      const std::string whole = rasterise(r, korhpj::kBandWords);
      // Too small for one band: refused, so the unit below is the smallest band.
      testing::internal::CaptureStdout();
      int rc = 0;
      rasterise(r, words * rows - 1, &rc);
      const std::string said = testing::internal::GetCapturedStdout();
      EXPECT_EQ(rc, 1);
      EXPECT_NE(said.find("The picture is too large for"), std::string::npos) << said;
      for (long n : {1L, 2L, 5L}) {
        const std::string banded = rasterise(r, words * rows * n);
        const auto diff = std::mismatch(whole.begin(), whole.end(), banded.begin(), banded.end());
        EXPECT_TRUE(whole == banded) << "bands of " << n * rows << " rows differ at byte "
                                     << diff.first - whole.begin() << " of " << whole.size();
      }
      const Picture p =
          k.pcl() ? printer::decode_pcl(whole).picture : printer::decode_epson(whole).picture;
      EXPECT_GT(p.count(), 5000);
    }
  }
  korhpj::rmbuf();
}

// The line algorithm: from the first end to the second, both ends plotted.
template <typename Plot>
void walk(int c1, int r1, int c2, int r2, Plot plot) {
  const int dx = std::abs(c2 - c1), dy = std::abs(r2 - r1);
  const int sx = c1 > c2 ? -1 : 1, sy = r1 > r2 ? -1 : 1;
  int c = c1, r = r1;
  plot(c, r);
  if (dx >= dy) {
    int e = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      c += sx;
      if (e >= 0) {
        r += sy;
        e += 2 * dy - 2 * dx;
      } else {
        e += 2 * dy;
      }
      plot(c, r);
    }
  } else {
    int e = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      r += sy;
      if (e >= 0) {
        c += sx;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      plot(c, r);
    }
  }
}

// Random segments and polylines on PCL1 at one dot per buffer unit: the
// printed dots are exactly those of the reference walks, in one band and in
// bands of three rows.
TEST(KorhpjRaster, LinesAreBresenhamWalks) {
  Install dir;
  const Kind &k = kind("PCL1");
  korhpj::Run r;
  r.ndev = k.code;
  r.xsclfc = 2.54f / 1.5f;  // 1/200 cm at 300 dpi: one dot per unit
  const int n = 1000;
  const Layout g = layout(k, n, n, r.xsclfc);
  ASSERT_NEAR(g.s * 300.0f / 2.54f, 1.0f, 1e-5f);
  long words, rows;
  band_unit(k, g, &words, &rows);
  std::mt19937 rng(20240607);
  std::uniform_int_distribution<int> any(0, n), small(-4, 4);
  for (int pic = 0; pic < 40; ++pic) {
    std::vector<Triple> t;
    for (int s = 0; s < 8; ++s) {
      int x = any(rng), y = any(rng);
      t.push_back({x, y, 3});
      const int kind_of = s % 4;
      for (int seg = 0; seg < (s == 7 ? 5 : 1); ++seg) {  // the last one a polyline
        int x2 = any(rng), y2 = any(rng);
        if (kind_of == 1) y2 = std::clamp(y + small(rng), 0, n);  // shallow
        if (kind_of == 2) x2 = std::clamp(x + small(rng), 0, n);  // steep
        if (kind_of == 3 && seg == 0) {                           // short
          x2 = std::clamp(x + small(rng), 0, n);
          y2 = std::clamp(y + small(rng), 0, n);
        }
        t.push_back({x2, y2, 2});
        x = x2;
        y = y2;
      }
    }
    store(t, n, n);
    Picture want;
    want.extend(g.width, g.total_rows);
    int c0 = 0, r0 = 0;
    for (const Triple &v : t) {
      const int c = g.left + v.x, rr = g.top + (n - v.y);
      if (v.code == 2) walk(c0, r0, c, rr, [&](int pc, int pr) { want.put(pc, pr, 1); });
      c0 = c;
      r0 = rr;
    }
    for (long bw : {korhpj::kBandWords, 3 * words}) {
      const printer::Pcl d = printer::decode_pcl(rasterise(r, bw));
      ASSERT_EQ(d.error, "");
      ASSERT_EQ(d.picture.width, want.width);
      ASSERT_EQ(d.picture.height, want.height);
      long wrong = 0;
      int first = -1;
      for (size_t i = 0; i < want.dots.size(); ++i) {
        if (d.picture.dots[i] != want.dots[i]) {
          if (first < 0) first = static_cast<int>(i);
          ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << "picture " << pic << ", band words " << bw << ", first at column "
                          << (first % want.width) << " row " << (first / want.width);
    }
  }
  korhpj::rmbuf();
}

// A random walk of short steps with a move now and then.
std::vector<Triple> random_walk(int count, int n) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> step(-6, 6);
  std::vector<Triple> t;
  int x = n / 2, y = n / 2;
  for (int i = 0; i < count; ++i) {
    x = std::clamp(x + step(rng), 0, n);
    y = std::clamp(y + step(rng), 0, n);
    t.push_back({x, y, i % 250 == 0 ? 3 : 2});
  }
  return t;
}

// 30000 triples (the end triple included) stay in memory; one more spills
// to kor00000.buf, which rmbuf removes. A picture of 36000 triples that
// spills prints as the union of its two halves printed from memory.
TEST(KorhpjRaster, SpilledPictureEqualsThePictureFromMemory) {
  Install dir;
  const int n = 1000;
  const std::vector<Triple> t = random_walk(36000, n);
  store(std::vector<Triple>(t.begin(), t.begin() + 29999), n, n);
  EXPECT_EQ(korhpj::spill_name(), "");
  EXPECT_EQ(spill_files(), std::vector<std::string>{});
  store(std::vector<Triple>(t.begin(), t.begin() + 30000), n, n);
  EXPECT_EQ(korhpj::spill_name(), "kor00000.buf");
  EXPECT_TRUE(tooltest::exists("kor00000.buf"));

  korhpj::Run r;
  r.ndev = 601;
  store(t, n, n);
  ASSERT_EQ(korhpj::spill_name(), "kor00000.buf");
  const printer::Pcl spilled = printer::decode_pcl(rasterise(r, korhpj::kBandWords));
  // A second pass over the file reads the same picture (bands of 16 rows).
  const Layout g = layout(kind("PCL1"), n, n);
  const printer::Pcl banded = printer::decode_pcl(rasterise(r, g.width / 16 * 16));
  korhpj::rmbuf();
  EXPECT_EQ(korhpj::spill_name(), "");
  EXPECT_EQ(spill_files(), std::vector<std::string>{});
  ASSERT_EQ(spilled.error, "");
  EXPECT_TRUE(banded.picture.dots == spilled.picture.dots);

  Picture both;
  const size_t half = 18000;
  for (int part = 0; part < 2; ++part) {
    std::vector<Triple> piece;
    if (part == 0) {
      piece.assign(t.begin(), t.begin() + half);
    } else {
      piece.push_back({t[half - 1].x, t[half - 1].y, 3});
      piece.insert(piece.end(), t.begin() + half, t.end());
    }
    store(piece, n, n);
    EXPECT_EQ(korhpj::spill_name(), "");
    const printer::Pcl d = printer::decode_pcl(rasterise(r, korhpj::kBandWords));
    both.extend(d.picture.width, d.picture.height);
    for (size_t i = 0; i < d.picture.dots.size() && i < both.dots.size(); ++i)
      both.dots[i] |= d.picture.dots[i];
  }
  EXPECT_EQ(both.width, spilled.picture.width);
  EXPECT_EQ(both.height, spilled.picture.height);
  EXPECT_TRUE(both.dots == spilled.picture.dots);
  EXPECT_GT(both.count(), 20000);
}

// Whole runs on plots of more than 30000 triples: the printed picture is
// the library's, and no spill file is left after a run that succeeds, that
// fails (a print command that fails, an output that cannot be created, a
// VORMIX file without its end) or that ends in the CGM word reader.
TEST(KorhpjRaster, SpillFileIsGoneAfterEveryRun) {
  Install dir;
  dir.add_devices(
      "GOOD\nPCL1\ncp % printed.prn\ncp % printed.prn\n-\n"
      "BADPRN\nPCL1\nfalse %\nfalse %\n-\n");
  const std::string met = plot(Plot::spiral, "VORM", "big.met");
  const std::string cgm = plot(Plot::spiral, "CGM", "big.cgm");
  // Both files spill when korhpj's readers take them in.
  for (const std::string &f : {met, cgm}) {
    std::FILE *fp = std::fopen(f.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    korhpj::clrbuf();
    EXPECT_EQ(f == met ? korhpj::gks001(fp) : korhpj::cgm001(fp), 0);
    std::fclose(fp);
    EXPECT_NE(korhpj::spill_name(), "") << f;
    korhpj::rmbuf();
  }
  // The same files without their ends.
  std::string text = tooltest::slurp(met);
  const size_t end = text.rfind(" 9.0000000");
  ASSERT_NE(end, std::string::npos);
  tooltest::spit("cut.met", text.substr(0, end));
  std::string words = tooltest::slurp(cgm);
  size_t at = words.rfind(std::string("\x00\x40", 2));
  while (at != std::string::npos && at % 2 != 0)
    at = words.rfind(std::string("\x00\x40", 2), at - 1);
  ASSERT_NE(at, std::string::npos);
  words.replace(at, 2, "  ");
  tooltest::spit("cut.cgm", words);

  for (const char *name : {"PCL1", "FX81"}) judge(Plot::spiral, kind(name), met);

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
    bool tmp_left;  // kor00000.tmp stays
  };
  const Case cases[] = {
      {{cgm, "FX83", "F=cgm.prn"}, 0, "The 'FX83' file 'cgm.prn' is created!", false},
      {{met, "GOOD"}, 0, "", false},
      {{met, "BADPRN"}, 1, "Nothing is removed", true},
      {{met, "PCL1", "F=no/such/dir/x.prn"}, 1, "Open error in no/such/dir/x.prn", false},
      {{"cut.met", "PCL4"}, 1, "The VORMIX file is not complete!", false},
      {{"cut.cgm", "FX81"}, 1, ">>>> Unexpected end of CGM file!", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::remove("kor00000.tmp");
    const tooltest::Result r = tooltest::run(kKorhpj, c.args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_EQ(spill_files(), std::vector<std::string>{});
    EXPECT_EQ(tooltest::exists("kor00000.tmp"), c.tmp_left);
  }
  // The print commands got the pictures of the spiral.
  EXPECT_GT(printer::decode_pcl(tooltest::slurp("printed.prn")).picture.count(), 20000);
  EXPECT_GT(printer::decode_epson(tooltest::slurp("cgm.prn")).picture.count(), 20000);
}

}  // namespace
