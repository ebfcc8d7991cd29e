// Round trips through kordrv_nw, judged by third-party tools: one plot
// (plotgen) written by the library as VORMIX, CGM and HPGL is converted to
// every file device, and each result is rendered by an outside judge and
// compared with the library's own rendering of the same plot on that
// device. Judges: ghostscript for PostScript, hp2xx for HPGL, tiffinfo and
// PIL for TIFF, a second conversion to PostScript for CGM and VORMIX; the
// raw "!Bitmap" image and the Tektronix byte stream are decoded here.
//
// The pictures are compared in cells of 16 by 16 pixels: a cell holds ink
// when any pixel differs from the background, and its colour is its most
// frequent ink value. The readers may move a point by about one plot unit
// (the VORMIX header keeps the page to 1 mm), far less than a cell, so the
// ink cells of both pictures must nearly coincide, while the same picture
// mirrored, turned upside down or scaled by 3 % must not pass. Lines lost
// here and there hardly empty a cell, so the number of ink pixels must also
// agree within 3 %.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "roundtrip.h"

namespace {

using namespace roundtrip;
using tooltest::Install;

// ---------------------------------------------------------------------------
// The round trips
// ---------------------------------------------------------------------------

struct Format {
  const char *device;  // the keyword of the library and of kordrv_nw
  const char *ext;     // the extension of a file named for it
};

void PrintTo(const Format &f, std::ostream *os) { *os << f.device; }

const Format kInputs[] = {{"VORM", ".met"}, {"CGM", ".cgm"}, {"HPGL", ".hpg"}};
const Format kOutputs[] = {{"POST", ".psc"}, {"PSCL", ".psc"}, {"HPGL", ".hpg"}, {"CGM", ".cgm"},
                           {"VORM", ".met"}, {"TIFF", ".tif"}, {"IMAG", ".img"}, {"TEKT", ""}};

// The picture of a file of a device as its judge shows it; CGM and VORMIX
// go through a second conversion to PostScript. (Their direct plots are
// therefore compared as the library's direct PostScript, so that a fault
// of a reader cannot hide in both pictures.)
Picture judge(const std::string &device, const std::string &file) {
  const std::string d = device;
  if (d == "POST" || d == "PSCL") return render_ps(file);
  if (d == "HPGL") return render_hpgl(file);
  if (d == "TIFF") return render_tiff(file);
  if (d == "IMAG") return render_imag(file);
  if (d == "TEKT") return render_tek(file);
  const std::string ps = convert({file, "POST", "F=" + file + ".psc"});
  return ps.empty() ? Picture{} : render_ps(ps);
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<Format, Format>> {};

TEST_P(RoundTrip, ConvertedPlotMatchesDirectPlot) {
  const Format in = std::get<0>(GetParam()), out = std::get<1>(GetParam());
  Install inst;
  const std::string input = plot(in.device, std::string("plot") + in.ext);
  const std::string d = out.device;
  const bool via_ps = d == "CGM" || d == "VORM";
  const std::string direct =
      plot(via_ps ? "POST" : d, std::string("direct") + (via_ps ? ".psc" : out.ext));
  const std::string converted = convert({input, out.device});
  ASSERT_FALSE(converted.empty());
  const std::string base = converted.substr(0, converted.find('.'));
  EXPECT_EQ(base.rfind("plot", 0), 0u) << "output named " << converted;
  // The grey or colour pixels of the judges all carry the colour numbers;
  // hp2xx and the Tektronix stream show ink only, so the pens of HPGL are
  // compared in the files.
  const bool colours = d != "HPGL" && d != "TEKT";
  expect_match(judge(via_ps ? "POST" : d, direct), judge(d, converted), colours,
               std::string(in.device) + "->" + d);
  if (d == "HPGL") {
    EXPECT_EQ(hpgl_pens(converted), hpgl_pens(direct));
  }
  if (via_ps) {
    const std::string own = plot(d, std::string("direct") + out.ext);
    if (d == "CGM") {
      expect_match(decode_cgm(own), decode_cgm(converted), true, std::string(in.device) + "->CGM'");
    } else {
      expect_match(decode_vormix(own), decode_vormix(converted), true,
                   std::string(in.device) + "->VORM'");
    }
  }
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Format, Format>> &info) {
  return std::string(std::get<0>(info.param).device) + "_to_" + std::get<1>(info.param).device;
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kInputs),
                                            ::testing::ValuesIn(kOutputs)),
                         case_name);

}  // namespace
