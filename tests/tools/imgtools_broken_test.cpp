// kortif and korimg on broken files: every truncation of a small TIFF file
// and a small image file that the library wrote, and tables of garbled
// headers made from them byte by byte. A broken file must end the run with
// status 1 and its message, within the timeout and never by a signal, and
// leave no output; a file whose damage the tools ignore by design (the
// strip arrays of a TIFF file) must still convert to the right picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "image_files.h"
#include "image_tools.h"
#include "tool_run.h"

namespace {

using imgtest::created;
using imgtest::Job;
using imgtest::listing;
using imgtest::run_jobs;
using tooltest::Install;
using tooltest::Result;
using tooltest::slurp;
using tooltest::spit;
using Args = std::vector<std::string>;

[[maybe_unused]] const bool kNoDisplay = (unsetenv("DISPLAY"), true);
const std::string kNotTiff = " <<<< The fileformat is not TIFF!\n";
const std::string kNotImage = " <<<< The fileformat is not 'Image'!\n";

std::string tiff_short(const std::string &file, int w, int h) {
  return " <<<< The TIFF file " + file + " is too short for " + std::to_string(w) + " by " +
         std::to_string(h) + " pixels!\n";
}
std::string image_short(const std::string &file, int w, int h) {
  return " <<<< The image file " + file + " is too short for " + std::to_string(w) + " by " +
         std::to_string(h) + " pixels!\n";
}
std::string damaged(const std::string &file) {
  return " <<<< The header of the image file " + file + " is damaged!\n";
}

// The command line of a job (imgtest::run_jobs runs them many at once).
std::string trace(const Job &j) {
  std::string s = j.prog.substr(j.prog.rfind('/') + 1);
  for (const std::string &a : j.args) s += " " + a;
  return s;
}

// ---------------------------------------------------------------------------
// The small files of the library
// ---------------------------------------------------------------------------
constexpr int kW = 12, kH = 10;

// An image file of 12 by 10 pixels written here; korimg turns it into the
// library's TIFF file and kortif that into the library's image file.
struct Small {
  std::string tif, img;
};

Small small_files() {
  spit("seed.img", imgtest::image_file(
                       imgtest::picture(kW, kH, kW, [](int x, int y) { return x * 23 + y * 7; })));
  Small s;
  if (tooltest::korimg({"seed.img", "TIFF", "F=small.tif"}).status != 0) return s;
  if (tooltest::kortif({"small.tif", "IMAG", "F=small.img"}).status != 0) return s;
  s.tif = slurp("small.tif");
  s.img = slurp("small.img");
  for (const char *f : {"seed.img", "small.tif", "small.img"}) std::remove(f);
  return s;
}

// ===========================================================================
// Truncations
// ===========================================================================

// Every truncation of the two files (lengths 0 to size - 1), by both tools
// to PostScript and to their file device: status 1 and the message of the
// check that fails first (kortif: the TIFF layout before byte 146, then the
// length; korimg: "!Bitmap" in the first 20 bytes, the header fields
// before byte 80, then the length). The whole files convert.
TEST(ImgtoolsBroken, EveryTruncation) {
  Install in;
  const Small s = small_files();
  ASSERT_EQ(s.tif.size(), 146u + 6 * kH + 1536 + kW * kH);
  ASSERT_EQ(s.img.size(), 80u + kW * kH);
  ASSERT_EQ(s.img.substr(0, 20), "!Bitmap KORVAL VIRT ");
  spit("whole.tif", s.tif);
  spit("whole.img", s.img);
  EXPECT_EQ(tooltest::kortif({"whole.tif", "PSCL"}).out, created("PSCL", "whole.ps"));
  EXPECT_EQ(tooltest::kortif({"whole.tif", "IMAG", "F=w.img"}).out, created("IMAG", "w.img"));
  EXPECT_EQ(tooltest::korimg({"whole.img", "PSCL", "F=w.ps"}).out, created("PSCL", "w.ps"));
  EXPECT_EQ(tooltest::korimg({"whole.img", "TIFF", "F=w.tif"}).out, created("TIFF", "w.tif"));
  EXPECT_EQ(slurp("w.img"), s.img);
  EXPECT_EQ(slurp("w.tif"), s.tif);

  std::vector<Job> jobs;
  std::vector<std::string> want;
  for (size_t n = 0; n < s.tif.size(); ++n) {
    const std::string f = "t" + std::to_string(n) + ".tif";
    spit(f, s.tif.substr(0, n));
    const std::string msg = n < 146 ? kNotTiff : tiff_short(f, kW, kH);
    for (const char *dev : {"PSCL", "IMAG"}) {
      jobs.push_back({tooltest::kKortif, {f, dev}, {}});
      want.push_back(msg);
    }
  }
  for (size_t n = 0; n < s.img.size(); ++n) {
    const std::string f = "i" + std::to_string(n) + ".img";
    spit(f, s.img.substr(0, n));
    const std::string msg = n < 20 ? kNotImage : n < 80 ? damaged(f) : image_short(f, kW, kH);
    for (const char *dev : {"PSCL", "TIFF"}) {
      jobs.push_back({tooltest::kKorimg, {f, dev}, {}});
      want.push_back(msg);
    }
  }
  const std::set<std::string> before = listing();
  run_jobs(jobs, "logs");
  int bad = 0;
  for (size_t k = 0; k < jobs.size() && bad < 20; ++k) {
    const Result &r = jobs[k].r;
    if (r.status != 1 || r.signal != 0 || r.out != want[k]) {
      ++bad;
      ADD_FAILURE() << trace(jobs[k]) << ": status " << r.status << " signal " << r.signal
                    << (r.timed_out ? " (timed out)" : "") << "\n"
                    << r.out << "instead of\n"
                    << want[k];
    }
  }
  EXPECT_EQ(listing(), before);
}

// ===========================================================================
// Garbled headers
// ===========================================================================

void put16(std::string &s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string &s, size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

// The value field of directory entry i of the library's TIFF file (entries
// 254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 320).
size_t value_at(int i) { return 10 + 12 * static_cast<size_t>(i) + 8; }

// A garbled file, what each conversion prints and its status. out "" means
// the conversion succeeds ("created"); then its output must equal that of
// the intact file.
struct Garble {
  const char *name;
  std::function<void(std::string &)> change;
  std::string out;  // %F stands for the file name
};

std::string with_name(std::string s, const std::string &file) {
  for (size_t p; (p = s.find("%F")) != std::string::npos;) s.replace(p, 2, file);
  return s;
}

// The TIFF directory garbled in every field kortif checks, sizes that
// the file cannot hold, and the strip arrays and colour-map offset
// pointing nowhere (kortif and the library's reader skip them, so the
// picture converts as before).
TEST(ImgtoolsBroken, GarbledTiffHeaders) {
  Install in;
  const Small s = small_files();
  ASSERT_EQ(s.tif.size(), 146u + 6 * kH + 1536 + kW * kH);
  const std::vector<Garble> cases = {
      {"width 0", [](std::string &t) { put16(t, value_at(1), 0); }, kNotTiff},
      {"height 0", [](std::string &t) { put16(t, value_at(2), 0); }, kNotTiff},
      {"width 65535", [](std::string &t) { put16(t, value_at(1), 65535); },
       tiff_short("%F", 65535, kH)},
      {"width 65535 height 1",
       [](std::string &t) {
         put16(t, value_at(1), 65535);
         put16(t, value_at(2), 1);
       },
       tiff_short("%F", 65535, 1)},
      {"height 65535", [](std::string &t) { put16(t, value_at(2), 65535); },
       tiff_short("%F", kW, 65535)},
      {"65535 by 65535",
       [](std::string &t) {
         put16(t, value_at(1), 65535);
         put16(t, value_at(2), 65535);
       },
       tiff_short("%F", 65535, 65535)},
      {"height one row more", [](std::string &t) { put16(t, value_at(2), kH + 1); },
       tiff_short("%F", kW, kH + 1)},
      {"4 bits", [](std::string &t) { put16(t, value_at(3), 4); }, kNotTiff},
      {"16 bits", [](std::string &t) { put16(t, value_at(3), 16); }, kNotTiff},
      {"LZW", [](std::string &t) { put16(t, value_at(4), 5); }, kNotTiff},
      {"grey", [](std::string &t) { put16(t, value_at(5), 1); }, kNotTiff},
      {"RGB", [](std::string &t) { put16(t, value_at(5), 2); }, kNotTiff},
      {"3 samples", [](std::string &t) { put16(t, value_at(7), 3); }, kNotTiff},
      {"2 rows a strip", [](std::string &t) { put16(t, value_at(8), 2); }, kNotTiff},
      {"0 rows a strip", [](std::string &t) { put16(t, value_at(8), 0); }, kNotTiff},
      {"a further directory", [](std::string &t) { put32(t, 142, 8); }, kNotTiff},
      {"12 entries", [](std::string &t) { put16(t, 8, 12); }, kNotTiff},
      {"0 entries", [](std::string &t) { put16(t, 8, 0); }, kNotTiff},
      {"65535 entries", [](std::string &t) { put16(t, 8, 65535); }, kNotTiff},
      {"version 43", [](std::string &t) { put16(t, 2, 43); }, kNotTiff},
      {"MM", [](std::string &t) { t[0] = t[1] = 'M'; }, kNotTiff},
      {"no width tag", [](std::string &t) { put16(t, value_at(1) - 8, 999); }, kNotTiff},
      {"no bits tag", [](std::string &t) { put16(t, value_at(3) - 8, 999); }, kNotTiff},
      {"all 0xFF directory", [](std::string &t) { t.replace(10, 132, 132, '\xFF'); }, kNotTiff},
      {"strip arrays pointing nowhere",
       [](std::string &t) {
         put32(t, value_at(6) - 4, 0xFFFFFFFFu);  // count of the strip offsets
         put32(t, value_at(6), 0xFFFFFFF0u);
         put32(t, value_at(9) - 4, 0x7FFFFFFFu);  // count of the byte counts
         put32(t, value_at(9), 0xFFFFFFF0u);
         put32(t, value_at(10), 0xFFFFFFF0u);  // the colour map
         t.replace(146, 6 * kH, 6 * kH, '\xFF');
       },
       ""},
      {"strip arrays of zeros",
       [](std::string &t) {
         put32(t, value_at(6), 0);
         put32(t, value_at(9), 0);
         put32(t, value_at(10), 0);
         t.replace(146, 6 * kH, 6 * kH, '\0');
       },
       ""},
      {"bytes after the rows", [](std::string &t) { t += std::string(5000, '\xAB'); }, ""},
  };
  spit("intact.tif", s.tif);
  ASSERT_EQ(tooltest::kortif({"intact.tif", "PSCL"}).status, 0);
  ASSERT_EQ(tooltest::kortif({"intact.tif", "IMAG"}).status, 0);
  const std::string ps = slurp("intact.ps"), img = slurp("intact.img");
  // The PostScript files differ in their creation date line only.
  auto without_date = [](const std::string &p) {
    const size_t a = p.find("%%CreationDate:");
    return a == std::string::npos ? p : p.substr(0, a) + p.substr(p.find('\n', a));
  };
  std::vector<Job> jobs;
  std::vector<std::string> want, names;
  for (size_t k = 0; k < cases.size(); ++k) {
    std::string t = s.tif;
    cases[k].change(t);
    const std::string base = "g" + std::to_string(k);
    spit(base + ".tif", t);
    for (const char *dev : {"PSCL", "IMAG"}) {
      jobs.push_back({tooltest::kKortif, {base + ".tif", dev}, {}});
      want.push_back(cases[k].out.empty() ? created(dev, base + (dev[0] == 'P' ? ".ps" : ".img"))
                                          : with_name(cases[k].out, base + ".tif"));
      names.push_back(cases[k].name);
    }
  }
  run_jobs(jobs, "logs");
  for (size_t k = 0; k < jobs.size(); ++k) {
    SCOPED_TRACE(names[k] + ": " + trace(jobs[k]));
    const Result &r = jobs[k].r;
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timed_out);
    const bool ok = r.out.find("created") != std::string::npos;
    EXPECT_EQ(r.status, ok ? 0 : 1);
    EXPECT_EQ(r.out, want[k]);
    const std::string base = jobs[k].args[0].substr(0, jobs[k].args[0].size() - 4);
    const bool colour = jobs[k].args[1] == "PSCL";
    const std::string out = base + (colour ? ".ps" : ".img");
    if (ok) {
      EXPECT_EQ(colour ? without_date(slurp(out)) : slurp(out), colour ? without_date(ps) : img);
    } else {
      EXPECT_FALSE(tooltest::exists(out));
    }
  }
}

// The header of an image file garbled field by field: korimg refuses
// every header that is no nine numbers of a picture of at least one pixel
// with rows at least as wide as the picture and a known colour mode, and a
// file shorter than its rows; a complete file of 65535 by 1 pixels still
// converts to PostScript, and is too wide for the raster device.
TEST(ImgtoolsBroken, GarbledImageHeaders) {
  Install in;
  const Small s = small_files();
  ASSERT_EQ(s.img.size(), 80u + kW * kH);
  // Field k (0..8: width, height, depth, bytes, bits, pad, x offset,
  // colour mode, colour-0 pixel) set to the five characters given.
  auto fields = [](const std::vector<std::pair<int, std::string>> &set) {
    return [set](std::string &h) {
      for (const auto &[k, five] : set) h.replace(20 + 6 * static_cast<size_t>(k), 5, five);
    };
  };
  auto field = [&](int k, const std::string &five) { return fields({{k, five}}); };
  const std::vector<Garble> cases = {
      {"!Bitmop", [](std::string &h) { h[6] = 'o'; }, kNotImage},
      {"!bitmap", [](std::string &h) { h[1] = 'b'; }, kNotImage},
      {"width 0", field(0, "    0"), damaged("%F")},
      {"height 0", field(1, "    0"), damaged("%F")},
      {"width -5", field(0, "   -5"), damaged("%F")},
      {"height -1", field(1, "   -1"), damaged("%F")},
      {"bytes below the width", field(3, "   11"), damaged("%F")},
      {"bytes 0", field(3, "    0"), damaged("%F")},
      {"depth not a number", field(2, "  abc"), damaged("%F")},
      {"width 1x2", field(0, "  1x2"), damaged("%F")},
      {"two numbers in a field", field(0, " 12 3"), damaged("%F")},
      {"blank width", field(0, "     "), damaged("%F")},
      {"NUL bytes", field(1, std::string(5, '\0')), damaged("%F")},
      {"colour mode 3", field(7, "    3"), damaged("%F")},
      {"colour mode -1", field(7, "   -1"), damaged("%F")},
      {"colour mode x", field(7, "    x"), damaged("%F")},
      {"offset not a number", field(8, "   .."), damaged("%F")},
      {"bytes 99999", field(3, "99999"), image_short("%F", kW, kH)},
      {"height 99999", field(1, "99999"), image_short("%F", kW, 99999)},
      {"99999 by 99999", fields({{0, "99999"}, {1, "99999"}, {3, "99999"}}),
       image_short("%F", 99999, 99999)},
      {"width 65535 height 1, short file", fields({{0, "65535"}, {1, "    1"}, {3, "65535"}}),
       image_short("%F", 65535, 1)},
      {"one row more", field(1, "   11"), image_short("%F", kW, kH + 1)},
      {"rows padded to 13 bytes", field(3, "   13"), image_short("%F", kW, kH)},
  };
  std::vector<Job> jobs;
  std::vector<std::string> want, names;
  for (size_t k = 0; k < cases.size(); ++k) {
    std::string h = s.img;
    cases[k].change(h);
    ASSERT_EQ(h.size(), s.img.size()) << cases[k].name;
    const std::string f = "g" + std::to_string(k) + ".img";
    spit(f, h);
    for (const char *dev : {"PSCL", "TIFF"}) {
      jobs.push_back({tooltest::kKorimg, {f, dev}, {}});
      want.push_back(with_name(cases[k].out, f));
      names.push_back(cases[k].name);
    }
  }
  const std::set<std::string> before = listing();
  run_jobs(jobs, "logs");
  for (size_t k = 0; k < jobs.size(); ++k) {
    SCOPED_TRACE(names[k] + ": " + trace(jobs[k]));
    const Result &r = jobs[k].r;
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, want[k]);
  }
  EXPECT_EQ(listing(), before);

  // 65535 by 1 pixels, complete.
  spit("wide.img",
       imgtest::image_file(imgtest::picture(65535, 1, 65535, [](int x, int) { return x % 251; })));
  const Result t = tooltest::korimg({"wide.img", "TIFF"});
  EXPECT_EQ(t.status, 1);
  EXPECT_EQ(t.out,
            " <<<< The picture of 65535 by 1 pixels is too large for the TIFF device (at most 2000 "
            "by 2000)!\n");
  const Result p = tooltest::korimg({"wide.img", "PSCL", "GREY"});
  EXPECT_EQ(p.status, 0);
  EXPECT_EQ(p.out, created("PSCL", "wide.ps"));
  const std::vector<std::string> lines = tooltest::lines_of(slurp("wide.ps"));
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[5], "/picstr 65535 string def");
  std::string hex;
  for (size_t k = 10; k + 1 < lines.size(); ++k) hex += lines[k];
  ASSERT_EQ(hex.size(), 65535u * 6);
  // The grey table: each pixel x as x, x, x.
  char expect[7];
  std::snprintf(expect, sizeof expect, "%02X%02X%02X", 65534 % 251, 65534 % 251, 65534 % 251);
  EXPECT_EQ(hex.substr(hex.size() - 6), expect);
  std::snprintf(expect, sizeof expect, "%02X%02X%02X", 300 % 251, 300 % 251, 300 % 251);
  EXPECT_EQ(hex.substr(300 * 6, 6), expect);
}

}  // namespace
