// The library's PostScript pages through kordrv_nw, judged by third parties.
//
// Round trips: every kind of page that the demo programs and the tests'
// plot programs write (lines and colours, filled areas, boxes, sectors,
// stroke text, PostScript-font text, the black page, landscape pages turned
// on the paper and upright ones, one page picked from several) is replayed
// to VORMIX, CGM, HPGL and TIFF. Each result is rendered by its judge
// (tiffinfo and PIL for TIFF, hp2xx for HPGL, for CGM and VORMIX a second
// conversion to PostScript for ghostscript and the test's own decoding of
// the file) and compared with ghostscript's picture of the same page of the
// original file, both on one grid laid over the page (roundtrip.h).
//
// The rewrite: P=, N= and S= and the printer origin and page size of a
// device record, judged by ghostscript's bbox device (one BoundingBox per
// page) and by its pictures of the rewritten pages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "roundtrip.h"

namespace {

using namespace roundtrip;
using tooltest::Install;

const char *kPsgen = KORVAL_PSGEN;
constexpr int kDpi = 100;

// A kind of page: the program that writes the PostScript file, the page of
// it that is replayed (0: the file has one page), how its replay is
// compared, and whether its colours are greys. Text in a PostScript font
// comes back in the stroke font. The replay keeps the colours of the other
// pages in the rainbow table (or in the grey table on the black page), but
// a second conversion of a VORMIX or CGM file to PostScript shows the
// colour numbers in the default grey table on white paper, so there only
// the ink of such pages is compared.
struct Kind {
  const char *name;
  std::vector<std::string> program;  // program and arguments
  const char *file;                  // the file that it writes
  int page;
  Measure measure;
  bool grey;
};

std::string example(const char *name) { return std::string(tooltest::kExamples) + "/" + name; }

const Kind kKinds[] = {
    {"demo_lines", {example("korval_demo")}, "korval.psc", 0, Measure::kColour, false},
    {"drawing", {example("korval_demo_drawing")}, "korval_drawing.psc", 0, Measure::kColour, false},
    {"axes_black_page",
     {example("korval_demo_axes")},
     "korval_axes.psc",
     0,
     Measure::kColour,
     false},
    {"maps_page_2_of_3",
     {example("korval_demo_maps")},
     "korval_maps.psc",
     2,
     Measure::kColour,
     true},
    {"glyphs_stroke_text", {example("korval_glyphs")}, "korval.psc", 1, Measure::kColour, true},
    {"glyphs_psfont_text", {example("korval_glyphs")}, "korval.psc", 14, Measure::kText, true},
    {"plotgen", {KORVAL_PLOTGEN, "POST", "plot.psc"}, "plot.psc", 0, Measure::kColour, true},
    {"upright",
     {kPsgen, "portrait", "POST", "upright.psc"},
     "upright.psc",
     0,
     Measure::kColour,
     true},
    {"upright_psfont",
     {kPsgen, "psfont", "POST", "psfont.psc"},
     "psfont.psc",
     0,
     Measure::kText,
     true},
    {"pages_2_of_3",
     {kPsgen, "pages", "POST", "pages.psc"},
     "pages.psc",
     2,
     Measure::kColour,
     true},
};

struct Device {
  const char *name;
  const char *ext;
};

const Device kDevices[] = {{"VORM", ".met"}, {"CGM", ".cgm"}, {"HPGL", ".hpg"}, {"TIFF", ".tif"}};

void PrintTo(const Kind &k, std::ostream *os) { *os << k.name; }
void PrintTo(const Device &d, std::ostream *os) { *os << d.name; }

// Writes the page kind's file in the current directory.
void make(const Kind &k) {
  const std::vector<std::string> args(k.program.begin() + 1, k.program.end());
  const tooltest::Result r = tooltest::run(k.program[0], args, "", 120);
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(tooltest::exists(k.file)) << r.out;
}

std::vector<std::string> page_options(int page) {
  if (page == 0) return {};
  return {"P=" + std::to_string(page), "N=1"};
}

class PsRoundTrip : public ::testing::TestWithParam<std::tuple<Kind, Device>> {};

TEST_P(PsRoundTrip, ReplayMatchesTheOriginalPage) {
  const Kind &k = std::get<0>(GetParam());
  const Device &dev = std::get<1>(GetParam());
  Install inst;
  make(k);
  if (HasFatalFailure()) return;
  const PsPage pg = ps_page(k.file);
  const std::vector<Picture> pages = render_ps_pages(k.file, kDpi);
  const size_t index = k.page == 0 ? 0 : static_cast<size_t>(k.page - 1);
  ASSERT_LT(index, pages.size()) << k.file << " has " << pages.size() << " pages";
  const Picture direct = upright(pages[index], pg, kDpi);

  std::vector<std::string> args = {k.file, dev.name, std::string("F=out") + dev.ext};
  for (const std::string &o : page_options(k.page)) args.push_back(o);
  const std::string out = convert(args);
  ASSERT_FALSE(out.empty());
  const std::string what = std::string(k.name) + "->" + dev.name;
  const std::string d = dev.name;
  const Measure ink = k.measure == Measure::kText ? Measure::kText : Measure::kInk;
  if (d == "TIFF") {
    expect_page_match(direct, page_in_raster(render_tiff(out, true), pg.width(), pg.height()),
                      k.measure, what);
  } else if (d == "HPGL") {
    expect_page_match(direct, render_hpgl_page(out, pg), ink, what);
  } else {
    // Through ghostscript after a second conversion. The CGM reader takes
    // the extent of the lines for the page, from the lower left corner.
    const std::string ps = convert({out, "POST", "F=again.psc"});
    ASSERT_FALSE(ps.empty());
    const PsPage pg2 = ps_page(ps);
    const std::vector<Picture> again = render_ps_pages(ps, kDpi);
    ASSERT_EQ(again.size(), 1u) << ps;
    const Picture seen = d == "CGM" ? part(direct, pg.width(), pg.height(), 0,
                                           pg.height() - pg2.height(), pg2.width(), pg.height())
                                    : direct;
    expect_page_match(seen, upright(again[0], pg2, kDpi), k.grey ? k.measure : ink,
                      what + "->POST");
    // And the file's own lines, decoded here (colour numbers: ink only).
    const Picture own = d == "CGM" ? decode_cgm(out, pg.width(), pg.height()) : decode_vormix(out);
    expect_page_match(direct, own, ink, what + "'");
  }
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Kind, Device>> &info) {
  return std::string(std::get<0>(info.param).name) + "_to_" + std::get<1>(info.param).name;
}

// Every page kind on every device, but the black page on paper only where
// the judge shows colours: hp2xx draws ink on white.
std::vector<std::tuple<Kind, Device>> cases() {
  std::vector<std::tuple<Kind, Device>> all;
  for (const Kind &k : kKinds)
    for (const Device &d : kDevices)
      if (std::string(k.name) != "axes_black_page" || std::string(d.name) != "HPGL")
        all.emplace_back(k, d);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Pages, PsRoundTrip, ::testing::ValuesIn(cases()), case_name);

// ---------------------------------------------------------------------------
// The rewrite, judged by ghostscript
// ---------------------------------------------------------------------------

// The BoundingBox of every page that ghostscript's bbox device finds, in
// points; a page without marks has an empty box.
struct Box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return x2 <= x1 || y2 <= y1; }
};

std::vector<Box> page_boxes(const std::string &file) {
  std::vector<Box> boxes;
  // A large fixed page, so that nothing is cut at the paper's edge.
  if (shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox -dDEVICEWIDTHPOINTS=2000 "
            "-dDEVICEHEIGHTPOINTS=2000 -dFIXEDMEDIA " +
            q(file) + " >bbox.log 2>&1") != 0) {
    ADD_FAILURE() << "ghostscript failed on " << file << ": " << slurp("bbox.log");
    return boxes;
  }
  for (const std::string &l : tooltest::lines_of(slurp("bbox.log"))) {
    Box b;
    if (std::sscanf(l.c_str(), "%%%%BoundingBox: %lf %lf %lf %lf", &b.x1, &b.y1, &b.x2, &b.y2) == 4)
      boxes.push_back(b);
  }
  return boxes;
}

// A rewrite of a file of the page kind "pages" (three pages whose marks lie
// in different columns) or "plotgen" (one page), to POST or to the printer
// PRT7 of the test's device.dat (paper 100 by 70 mm, origin 20 and 30 mm;
// its print command copies the file to printed.ps), with the pages that
// must come out.
struct Rewrite {
  const char *name;
  const char *kind;
  std::vector<std::string> options;
  bool printer;
  std::vector<int> pages;  // original page numbers, in order
  double scale;            // S=
};

void PrintTo(const Rewrite &r, std::ostream *os) { *os << r.name; }

const Rewrite kRewrites[] = {
    {"page_2_of_3", "pages", {"P=2", "N=1"}, false, {2}, 1.0},
    {"from_page_2", "pages", {"P=2"}, false, {2, 3}, 1.0},
    {"first_two", "pages", {"N=2"}, false, {1, 2}, 1.0},
    {"range_beyond_the_last", "pages", {"P=3", "N=4"}, false, {3}, 1.0},
    {"start_beyond_the_last", "pages", {"P=5"}, false, {}, 1.0},
    {"half_size_page_3", "pages", {"S=0.5", "P=3", "N=1"}, false, {3}, 0.5},
    {"one_page_half_size", "plotgen", {"S=0.5"}, false, {1}, 0.5},
    {"one_page_enlarged_to_fit", "plotgen", {"S=3"}, false, {1}, 3.0},
    {"printer_all_pages", "pages", {}, true, {1, 2, 3}, 1.0},
    {"printer_page_2", "pages", {"P=2", "N=1"}, true, {2}, 1.0},
};

class PsRewrite : public ::testing::TestWithParam<Rewrite> {};

TEST_P(PsRewrite, GhostscriptSeesTheSelectedPagesAtTheNewScaleAndOrigin) {
  const Rewrite &rw = GetParam();
  Install inst;
  inst.add_devices("PRT7 test printer\nPOST 1000 700 200 300\ncp % printed.ps\ncp % printed.ps\n");
  const std::string in = std::string(rw.kind) + ".psc";
  const tooltest::Result made = std::string(rw.kind) == "pages"
                                    ? tooltest::run(kPsgen, {"pages", "POST", in})
                                    : tooltest::run(KORVAL_PLOTGEN, {"POST", in});
  ASSERT_EQ(made.status, 0) << made.out;
  const PsPage pg = ps_page(in);
  const std::vector<Box> orig = page_boxes(in);
  ASSERT_EQ(orig.size(), std::string(rw.kind) == "pages" ? 3u : 1u);

  std::vector<std::string> args = {in, rw.printer ? "PRT7" : "POST"};
  for (const std::string &o : rw.options) args.push_back(o);
  std::string out;
  if (rw.printer) {
    const tooltest::Result r = tooltest::kordrv(args);
    ASSERT_EQ(r.status, 0) << r.out;
    out = "printed.ps";
    ASSERT_TRUE(tooltest::exists(out)) << r.out;
    EXPECT_FALSE(tooltest::exists("kor00000.tmp")) << "the printed rewrite stays behind";
  } else {
    out = convert(args);
    ASSERT_FALSE(out.empty());
  }
  EXPECT_TRUE(tooltest::exists(in)) << "the input is kept";

  // The placement: the new origin, and the scale that the file and the
  // option ask for, reduced to what fits on the paper (19.5 by 28 cm, or
  // the printer's page).
  const double f = kPsPoints;
  const double w = (pg.x2 - pg.x1) / (2 * f), h = (pg.y2 - pg.y1) / (2 * f);
  const double ox = rw.printer ? 2 * 200 * f : 150 * f, oy = rw.printer ? 2 * 300 * f : 200 * f;
  const double fit = rw.printer ? std::min(1000 / w, 700 / h) : std::min(1950 / w, 2800 / h);
  const bool changed = rw.printer || std::fabs(rw.scale - 1.0) > 0.001;
  const double g = changed ? std::min(rw.scale, fit) : 1.0;
  if (rw.printer) {
    EXPECT_LT(g, 0.3) << "the picture must shrink to fit the printer's page";
  }
  const PsPage now = ps_page(out);
  EXPECT_NEAR(now.x1, ox, 0.02);
  EXPECT_NEAR(now.y1, oy, 0.02);
  EXPECT_NEAR(now.x2, ox + (pg.x2 - pg.x1) * g, 0.02);
  EXPECT_NEAR(now.y2, oy + (pg.y2 - pg.y1) * g, 0.02);

  // The pages: each mark of the selected original page moves from the
  // library's origin (150, 200 in 0.05 mm) to the new origin, scaled by g.
  const std::vector<Box> boxes = page_boxes(out);
  std::vector<Box> inked;
  for (const Box &b : boxes)
    if (!b.empty()) inked.push_back(b);
  ASSERT_EQ(inked.size(), rw.pages.size()) << slurp("bbox.log");
  const double tol = 1.5;
  for (size_t k = 0; k < inked.size(); ++k) {
    const Box &o = orig[static_cast<size_t>(rw.pages[k] - 1)];
    const Box &b = inked[k];
    EXPECT_NEAR(b.x1, ox + (o.x1 - 150 * f) * g, tol) << "page " << k + 1;
    EXPECT_NEAR(b.y1, oy + (o.y1 - 200 * f) * g, tol) << "page " << k + 1;
    EXPECT_NEAR(b.x2, ox + (o.x2 - 150 * f) * g, tol) << "page " << k + 1;
    EXPECT_NEAR(b.y2, oy + (o.y2 - 200 * f) * g, tol) << "page " << k + 1;
  }
  // And what the pages show: the rewritten page, cut at its new
  // BoundingBox, is the original page.
  if (!rw.pages.empty()) {
    const std::vector<Picture> was = render_ps_pages(in, kDpi);
    const std::vector<Picture> is = render_ps_pages(out, rw.printer ? 3 * kDpi : kDpi);
    ASSERT_GE(is.size(), rw.pages.size());
    const size_t first = rw.pages[0] - 1;
    expect_page_match(upright(was[first], pg, kDpi),
                      upright(is[0], now, rw.printer ? 3 * kDpi : kDpi), Measure::kColour,
                      std::string(rw.name));
  }
}

INSTANTIATE_TEST_SUITE_P(Options, PsRewrite, ::testing::ValuesIn(kRewrites),
                         [](const ::testing::TestParamInfo<Rewrite> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
