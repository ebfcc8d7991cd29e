// korgif decodes GIF files of other programs: files made at run time by
// ImageMagick, giflib's gifbuild and PIL (GIF87a and GIF89a, code sizes 2
// to 8, interlaced rows, animations of differently sized and placed frames,
// local colour tables, transparency and other extension blocks). Every
// image of each file, converted to TIFF, colour and grey PostScript, must
// show PIL's pixels of that image; ghostscript draws the PostScript files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gif_fixtures.h"
#include "image_tools.h"
#include "tool_run.h"

namespace {

using giffix::Block;
using giffix::Fixture;
using giffix::GifImage;
using giffix::GifLayout;
using giffix::Rgb;
using imgtest::InDir;
using imgtest::PsImage;
using tooltest::Result;

std::string base_of(const std::string &file) { return file.substr(0, file.find('.')); }

// What a conversion run of a whole file prints and the files it reports:
// one message per extension block, the files of the images in order (the
// first interlaced image ends a PostScript run) and the created lines.
struct Expect {
  std::string out;
  int status = 0;
  std::vector<std::string> files;
  std::vector<int> images;  // the image of each file
};

Expect expected_run(const GifLayout &l, const std::string &file, const std::string &dev) {
  const bool ps = dev != "TIFF";
  const std::string ext = ps ? ".ps" : ".tif";
  const std::string base = base_of(file);
  Expect e;
  for (const Block &b : l.blocks) {
    if (b.kind == 'E') {
      e.out += "<<<< Extension block will be ignored!\n";
      continue;
    }
    if (ps && l.images[b.index].interlaced) {
      e.out += " <<<< Interlaced GIF files cannot be converted to PostScript!\n";
      e.status = 1;
      break;
    }
    const size_t n = e.files.size();
    e.files.push_back(n == 0 ? base + ext : base + "_" + std::to_string(n) + ext);
    e.images.push_back(b.index);
  }
  for (const std::string &f : e.files) e.out += giffix::created(dev, f);
  return e;
}

// Pixels equal within tol per component; the first difference otherwise.
::testing::AssertionResult same_pixels(const GifImage &ref, const unsigned char *px, int w, int h,
                                       int tol) {
  if (w != ref.width || h != ref.height) {
    return ::testing::AssertionFailure()
           << "size " << w << "x" << h << " instead of " << ref.width << "x" << ref.height;
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char *a = ref.at(x, y);
      const unsigned char *b = px + (static_cast<size_t>(y) * w + x) * 3;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > tol) {
          return ::testing::AssertionFailure()
                 << "pixel " << x << "," << y << ": " << int(b[0]) << " " << int(b[1]) << " "
                 << int(b[2]) << " instead of " << int(a[0]) << " " << int(a[1]) << " "
                 << int(a[2]);
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class KorgifDecode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    install_ = new tooltest::Install;
    dir_ = install_->path();
    fixtures_ = giffix::make_gif_set(dir_);
    std::vector<std::string> paths;
    for (const Fixture &f : fixtures_) paths.push_back(dir_ + "/" + f.file);
    std::filesystem::create_directories(dir_ + "/pieces");
    layouts_ = giffix::split_gifs(paths, dir_ + "/pieces");
  }
  static void TearDownTestSuite() {
    delete install_;
    install_ = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(fixtures_.empty()) << "no GIF file could be made"; }

  // Converts each fixture to dev in a directory of its own and checks what
  // korgif prints and the files it leaves; then check(layout, expected run)
  // looks at the files.
  template <class Check>
  void each_conversion(const std::string &dev, Check check) {
    for (size_t i = 0; i < fixtures_.size(); ++i) {
      const Fixture &f = fixtures_[i];
      SCOPED_TRACE(f.file + " (" + f.tool + ") to " + dev);
      const GifLayout &l = layouts_[i];
      ASSERT_TRUE(l.ok) << l.error;
      InDir in(dir_ + "/" + dev + "_" + base_of(f.file));
      const Result r = tooltest::korgif({"../" + f.file, dev}, "", 30);
      const Expect e = expected_run(l, f.file, dev);
      ASSERT_FALSE(r.timed_out);
      ASSERT_EQ(r.signal, 0);
      EXPECT_EQ(r.out, e.out);
      EXPECT_EQ(r.status, e.status);
      // The directory holds the reported files and nothing else.
      EXPECT_EQ(imgtest::listing(imgtest::kWithLog),
                std::set<std::string>(e.files.begin(), e.files.end()));
      check(l, e);
    }
  }

  static tooltest::Install *install_;
  static std::string dir_;
  static std::vector<Fixture> fixtures_;
  static std::vector<GifLayout> layouts_;
};

tooltest::Install *KorgifDecode::install_ = nullptr;
std::string KorgifDecode::dir_;
std::vector<Fixture> KorgifDecode::fixtures_;
std::vector<GifLayout> KorgifDecode::layouts_;

// The files hold what the tests are about: every tool made its files, and
// together they have both versions, code sizes 2 to 8, interlaced images,
// several images of different sizes and offsets, local tables and
// extension blocks. (A tool version that writes other files shows here.)
TEST_F(KorgifDecode, FixturesCoverTheCases) {
  EXPECT_EQ(fixtures_.size(), 12u + 11u + 7u);
  std::set<std::string> tools, versions;
  std::set<int> code_sizes;
  int interlaced = 0, local = 0, extensions = 0, placed = 0;
  for (size_t i = 0; i < fixtures_.size(); ++i) {
    const GifLayout &l = layouts_[i];
    EXPECT_TRUE(l.ok) << fixtures_[i].file << ": " << l.error;
    tools.insert(fixtures_[i].tool);
    versions.insert(l.version);
    extensions += l.extensions();
    for (const GifImage &g : l.images) {
      code_sizes.insert(g.code_size);
      interlaced += g.interlaced;
      local += g.local_table;
      placed += g.left != 0 || g.top != 0;
      EXPECT_GE(g.width, 10) << fixtures_[i].file;
      EXPECT_GE(g.height, 10) << fixtures_[i].file;
    }
  }
  EXPECT_EQ(tools, (std::set<std::string>{"gifbuild", "magick", "pil"}));
  EXPECT_EQ(versions, (std::set<std::string>{"87a", "89a"}));
  EXPECT_EQ(code_sizes, (std::set<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_GE(interlaced, 4);
  EXPECT_GE(local, 4);
  EXPECT_GE(placed, 4);
  EXPECT_GE(extensions, 10);
  // The gifbuild file's third image has no table: its pixels are those of
  // the second image's local table.
  for (size_t i = 0; i < fixtures_.size(); ++i) {
    if (fixtures_[i].file != "gtab.gif") continue;
    ASSERT_EQ(layouts_[i].images.size(), 3u);
    EXPECT_FALSE(layouts_[i].images[2].local_table);
    EXPECT_EQ(layouts_[i].images[2].colours, 8);
  }
}

// TIFF: one file per image, PIL reads it back with the image's pixels
// (the 16-bit TIFF palette rounds by at most 1).
TEST_F(KorgifDecode, TiffShowsPilPixels) {
  each_conversion("TIFF", [&](const GifLayout &l, const Expect &e) {
    const std::vector<Rgb> got = giffix::pil_rgb(e.files, std::filesystem::current_path());
    for (size_t k = 0; k < e.files.size(); ++k) {
      SCOPED_TRACE(e.files[k]);
      ASSERT_TRUE(got[k].ok) << "PIL cannot read it";
      EXPECT_EQ(got[k].mode, "P");
      EXPECT_TRUE(
          same_pixels(l.images[e.images[k]], got[k].px.data(), got[k].width, got[k].height, 1));
    }
  });
}

// Colour PostScript: the data lines hold the image's pixels exactly; an
// interlaced file is refused (after the images before it).
TEST_F(KorgifDecode, ColourPostScriptHoldsPilPixels) {
  each_conversion("PSCL", [&](const GifLayout &l, const Expect &e) {
    for (size_t k = 0; k < e.files.size(); ++k) {
      SCOPED_TRACE(e.files[k]);
      const PsImage d = giffix::read_ps_image(e.files[k]);
      ASSERT_TRUE(d.ok) << d.error;
      EXPECT_TRUE(d.colour);
      EXPECT_TRUE(same_pixels(l.images[e.images[k]], d.data.data(), d.width, d.height, 0));
    }
  });
}

// Grey PostScript: each byte is the rounded mean of the pixel's components.
TEST_F(KorgifDecode, GreyPostScriptHoldsMeansOfPilPixels) {
  each_conversion("POST", [&](const GifLayout &l, const Expect &e) {
    for (size_t k = 0; k < e.files.size(); ++k) {
      SCOPED_TRACE(e.files[k]);
      const PsImage d = giffix::read_ps_image(e.files[k]);
      ASSERT_TRUE(d.ok) << d.error;
      EXPECT_FALSE(d.colour);
      const GifImage &ref = l.images[e.images[k]];
      ASSERT_EQ(d.width, ref.width);
      ASSERT_EQ(d.height, ref.height);
      int bad = 0;
      for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
          const unsigned char *p = ref.at(x, y);
          const int sum = p[0] + p[1] + p[2];
          const int grey = (2 * sum + 3) / 6;  // sum / 3 rounded half up
          const int got = d.data[static_cast<size_t>(y) * d.width + x];
          if (got != grey && bad++ < 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " instead of " << grey;
          }
        }
      }
    }
  });
}

// Interlaced images of 1 to 9 rows (the passes that start beyond the
// height are skipped):
// the raster keeps its default size for pictures below 10 pixels a side, so
// the image is compared in the TIFF's top-left corner.
TEST_F(KorgifDecode, FewInterlacedRowsInTiff) {
  InDir in(dir_ + "/few_rows");
  std::vector<std::string> gifs;
  for (int h = 1; h <= 9; ++h) {
    const std::string base = "r" + std::to_string(h);
    tooltest::spit(base + ".txt", giffix::gifbuild_single(12, h, 2, true));
    ASSERT_TRUE(giffix::sh(".", giffix::kGifbuild + " " + base + ".txt > " + base + ".gif"));
    gifs.push_back(base + ".gif");
  }
  const std::vector<GifLayout> layouts = giffix::split_gifs(gifs, ".");
  std::vector<std::string> tifs;
  for (size_t i = 0; i < gifs.size(); ++i) {
    ASSERT_TRUE(layouts[i].ok) << layouts[i].error;
    ASSERT_TRUE(layouts[i].images[0].interlaced);
    const Result r = tooltest::korgif({gifs[i], "TIFF"}, "", 30);
    tifs.push_back(base_of(gifs[i]) + ".tif");
    // The library says so when it keeps its default size.
    EXPECT_EQ(r.out, " >>>> Bad size of virtual device\n" + giffix::created("TIFF", tifs.back()));
    EXPECT_EQ(r.status, 0);
  }
  const std::vector<Rgb> got = giffix::pil_rgb(tifs, ".");
  for (size_t i = 0; i < gifs.size(); ++i) {
    SCOPED_TRACE(tifs[i]);
    ASSERT_TRUE(got[i].ok);
    const GifImage &ref = layouts[i].images[0];
    ASSERT_GE(got[i].width, ref.width);
    ASSERT_GE(got[i].height, ref.height);
    std::vector<unsigned char> corner;
    for (int y = 0; y < ref.height; ++y) {
      const unsigned char *row = got[i].at(0, y);
      corner.insert(corner.end(), row, row + 3 * ref.width);
    }
    EXPECT_TRUE(same_pixels(ref, corner.data(), ref.width, ref.height, 1));
  }
}

// ghostscript draws a PostScript file of each tool: rendered at 72 dpi on
// an A4 page, the centre of each image pixel's cell, placed as the file's
// translate, rotate and scale lines say, has the pixel's colour (the grey
// file: its grey).
TEST_F(KorgifDecode, GhostscriptDrawsThePixels) {
  struct Case {
    std::string file, dev;
    size_t image;
  };
  const std::vector<Case> cases = {{"m87.gif", "PSCL", 0},
                                   {"gtab.gif", "PSCL", 1},
                                   {"pcs8.gif", "PSCL", 0},
                                   {"mrose.gif", "POST", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file + " to " + c.dev);
    size_t i = 0;
    while (i < fixtures_.size() && fixtures_[i].file != c.file) ++i;
    ASSERT_LT(i, fixtures_.size());
    const GifLayout &l = layouts_[i];
    ASSERT_TRUE(l.ok);
    ASSERT_LT(c.image, l.images.size());
    const GifImage &ref = l.images[c.image];
    InDir in(dir_ + "/gs_" + c.dev + "_" + base_of(c.file));
    const Result r = tooltest::korgif({"../" + c.file, c.dev}, "", 30);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string ps = base_of(c.file) + (c.image ? "_" + std::to_string(c.image) : "") + ".ps";
    ASSERT_TRUE(tooltest::exists(ps));
    // The placement as the file states it.
    int tx = 0, ty = 0, pw = 0, ph = 0;
    bool rotated = false;
    for (const std::string &line : tooltest::lines_of(tooltest::slurp(ps))) {
      int a, b, w, h;
      if (std::sscanf(line.c_str(), "gsave %d %d translate", &a, &b) == 2) {
        tx = a;
        ty = b;
        rotated = line.find("90 rotate") != std::string::npos;
      }
      if (std::sscanf(line.c_str(), "%d %d scale %d %d", &a, &b, &w, &h) == 4) {
        pw = a;
        ph = b;
        EXPECT_EQ(w, ref.width);
        EXPECT_EQ(h, ref.height);
      }
    }
    ASSERT_GT(pw, 0);
    const std::string gs =
        "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r72 -g595x842 "
        "-dFIXEDMEDIA -sOutputFile=page.png " +
        ps;
    std::string out;
    ASSERT_TRUE(giffix::sh(std::filesystem::current_path(), gs, &out)) << out;
    const Rgb page = giffix::pil_rgb({"page.png"}, std::filesystem::current_path())[0];
    ASSERT_TRUE(page.ok);
    ASSERT_EQ(page.width, 595);
    ASSERT_EQ(page.height, 842);
    int bad = 0;
    for (int y = 0; y < ref.height; ++y) {
      for (int x = 0; x < ref.width; ++x) {
        const double u = pw * (x + 0.5) / ref.width, v = ph * (1 - (y + 0.5) / ref.height);
        const double px = rotated ? tx - v : tx + u, py = rotated ? ty + u : ty + v;
        const unsigned char *got = page.at(static_cast<int>(px), static_cast<int>(842 - py));
        const unsigned char *want = ref.at(x, y);
        int w3[3] = {want[0], want[1], want[2]};
        if (c.dev == "POST") w3[0] = w3[1] = w3[2] = (2 * (want[0] + want[1] + want[2]) + 3) / 6;
        for (int k = 0; k < 3; ++k) {
          if (std::abs(got[k] - w3[k]) > 1 && bad++ < 3) {
            ADD_FAILURE() << "pixel " << x << "," << y << " component " << k << ": " << int(got[k])
                          << " instead of " << w3[k];
          }
        }
      }
    }
    // Outside the image the page stays white.
    const unsigned char *corner = page.at(5, 5);
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 3 * 255);
  }
}

}  // namespace
