// korgif on broken GIF files: every truncation of small valid files made by
// gifbuild, ImageMagick and PIL, and a table of garbled headers and LZW
// streams made here byte by byte. Each run must end within its timeout with
// status 1 (0 only where the file is still complete) and its message, never
// by a signal, and the files it leaves must be complete: TIFF files that PIL
// reads, PostScript files with all their data that ghostscript runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gif_fixtures.h"
#include "image_tools.h"
#include "tool_run.h"

namespace {

using giffix::Block;
using giffix::created;
using giffix::descriptor;
using giffix::GifImage;
using giffix::GifLayout;
using giffix::pack;
using giffix::Rgb;
using giffix::sub_blocks;
using imgtest::InDir;
using imgtest::Job;
using imgtest::PsImage;
using tooltest::Result;
using Args = std::vector<std::string>;

const char kEof[] = "<<<< End of File in get_byte!\n";
const char kExtension[] = "<<<< Extension block will be ignored!\n";

std::string truncated(const std::string &gif) {
  return std::string(kEof) + " <<<< The GIF file " + gif +
         " is truncated: the missing rows are padded!\n";
}
std::string padded(const std::string &gif) {
  return " <<<< The GIF data of " + gif + " end before the last row: it is padded!\n";
}

// The files of the working directory, korval.log included.
std::set<std::string> listing() { return imgtest::listing(imgtest::kWithLog); }

// ghostscript runs each PostScript file on the null device; the files it
// could not run to the end.
std::vector<std::string> gs_failures(const std::vector<std::string> &files) {
  std::string prog =
      "/check { dup print ( ) print flush save exch mark exch { run } stopped\n"
      "  { cleartomark restore (FAIL) } { cleartomark restore (OK) } ifelse = flush } bind def\n";
  for (const std::string &f : files) prog += "(" + f + ") check\n";
  tooltest::spit("check.gs", prog);
  const Result r = tooltest::run("/bin/sh",
                                 {"-c",
                                  "gs -q -dBATCH -dNOPAUSE -dNOSAFER "
                                  "-sDEVICE=nullpage check.gs 2>&1"},
                                 "", 120);
  std::remove("check.gs");
  std::set<std::string> ok;
  for (const std::string &line : tooltest::lines_of(r.out)) {
    const size_t sp = line.rfind(' ');
    if (sp != std::string::npos && line.substr(sp + 1) == "OK") ok.insert(line.substr(0, sp));
  }
  std::vector<std::string> bad;
  for (const std::string &f : files) {
    if (!ok.count(f)) bad.push_back(f);
  }
  return bad;
}

// ---------------------------------------------------------------------------
// Every truncation of small valid files
// ---------------------------------------------------------------------------
// What korgif prints for the first len bytes of a file of layout l, named
// gif, converted to dev (ext the output's extension), and the outputs it
// leaves: the images whose descriptor and table were read in full.
struct CutExpect {
  std::string out;
  std::vector<std::string> files;
  std::vector<int> images;
};

CutExpect expect_cut(const GifLayout &l, size_t len, const std::string &gif, const std::string &dev,
                     const std::string &ext) {
  CutExpect e;
  if (len < 3) {
    e.out = " <<<< Fileformat is not GIF!\n";
    return e;
  }
  const std::string base = gif.substr(0, gif.find('.'));
  std::vector<std::string> reported;
  std::string end = kEof;  // a complete file never occurs: the trailer is its last byte
  if (len >= l.header_end) {
    for (const Block &b : l.blocks) {
      if (len <= b.start) break;
      if (b.kind == 'E') {
        e.out += kExtension;
        if (len < b.end) break;
        continue;
      }
      const GifImage &g = l.images[b.index];
      if (len < g.data) break;
      const size_t n = e.files.size();
      e.files.push_back(n == 0 ? base + ext : base + "_" + std::to_string(n) + ext);
      e.images.push_back(b.index);
      if (len < g.end) {
        end = truncated(gif);
        break;
      }
      reported.push_back(e.files.back());
    }
  }
  e.out += end;
  for (const std::string &f : reported) e.out += created(dev, f);
  return e;
}

// Small files of the three tools: an interlaced image, two images with
// extension blocks before, between and after them, local colour tables
// (with graphic control and application extensions), and a transparent
// colour with a comment.
const char kTwoImages[] = R"(screen width 12
screen height 12
screen colors 4
screen background 0

screen map
	rgb 000 000 000 is a
	rgb 255 255 255 is b
	rgb 200 010 010 is c
	rgb 010 010 200 is d
end

comment
hi
end

netscape loop 0

image
image left 1
image top 0
image bits 10 by 10
abcdabcdab
bcdabcdabc
cdabcdabcd
dabcdabcda
aaaaabbbbb
ccccccdddd
abcdabcdab
dddddddddd
aaaaaaaaaa
abababcdcd

comment
x
end

image
image left 0
image top 2
image bits 11 by 10
aabbccddaab
abcdabcdabc
dcbadcbadcb
aaaaaaaaaaa
bbbbbbbbbbb
abcdabcdabc
ccccccccccc
abababababa
ddddddddddd
cdcdcdcdcdc

comment
last
end
)";

TEST(KorgifBroken, EveryTruncationEndsWithItsMessageAndCompleteFiles) {
  tooltest::Install inst;
  const std::string dir = inst.path();
  tooltest::spit(dir + "/ti.txt", giffix::gifbuild_single(10, 12, 2, true));
  tooltest::spit(dir + "/tx.txt", kTwoImages);
  ASSERT_TRUE(giffix::sh(dir, "gifbuild ti.txt > ti.gif"));
  ASSERT_TRUE(giffix::sh(dir, "gifbuild tx.txt > tx.gif"));
  ASSERT_TRUE(giffix::sh(dir, giffix::kMagick +
                                  " -size 14x13 gradient:red-blue -colors 4 \\( "
                                  "-size 11x10 gradient:green-white -colors 8 -repage +1+2 \\) "
                                  "tl.gif"));
  ASSERT_TRUE(giffix::sh(
      dir, giffix::kPython + " -c \"from PIL import Image\n"
                             "im = Image.new('P', (10, 10))\n"
                             "im.putpalette([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])\n"
                             "im.putdata([(x * x + y) % 4 for y in range(10) for x in range(10)])\n"
                             "im.save('tp.gif', transparency=1, comment=b'c', interlace=False)\""));
  const std::vector<std::string> files = {"ti.gif", "tx.gif", "tl.gif", "tp.gif"};
  std::filesystem::create_directories(dir + "/pieces");
  std::vector<std::string> paths;
  for (const std::string &f : files) paths.push_back(dir + "/" + f);
  const std::vector<GifLayout> layouts = giffix::split_gifs(paths, dir + "/pieces");
  for (size_t i = 0; i < files.size(); ++i)
    ASSERT_TRUE(layouts[i].ok) << files[i] << layouts[i].error;
  // What each file is for.
  EXPECT_TRUE(layouts[0].images[0].interlaced);
  EXPECT_EQ(layouts[1].images.size(), 2u);
  EXPECT_GE(layouts[1].extensions(), 4);
  EXPECT_TRUE(layouts[2].images[1].local_table);
  EXPECT_GE(layouts[3].extensions(), 2);

  for (size_t i = 0; i < files.size(); ++i) {
    const GifLayout &l = layouts[i];
    const std::string whole = tooltest::slurp(files[i]);
    ASSERT_EQ(l.trailer + 1, whole.size()) << files[i];
    const bool interlaced = l.images[0].interlaced;
    for (const std::string dev : {"TIFF", "PSCL"}) {
      if (dev == "PSCL" && interlaced) continue;
      SCOPED_TRACE(files[i] + " cut, to " + dev);
      const std::string ext = dev == "TIFF" ? ".tif" : ".ps";
      const std::string sub = dir + "/" + dev + "_" + files[i];
      InDir in(sub);
      std::vector<Job> jobs;
      std::vector<CutExpect> expects;
      std::set<std::string> want_files;
      for (size_t len = 0; len < whole.size(); ++len) {
        const std::string gif = files[i].substr(0, 1) + std::to_string(len) + ".gif";
        tooltest::spit(gif, whole.substr(0, len));
        jobs.push_back({tooltest::kKorgif, {gif, dev}, {}});
        expects.push_back(expect_cut(l, len, gif, dev, ext));
        want_files.insert(gif);
        want_files.insert(expects.back().files.begin(), expects.back().files.end());
      }
      const auto t0 = std::chrono::steady_clock::now();
      // Eight at a time; the log directory stays for PIL's pixel files.
      imgtest::run_jobs(jobs, sub + "_logs", 8, 30, false);
      const double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      EXPECT_LT(secs, 60.0);
      int bad = 0;
      for (size_t len = 0; len < jobs.size() && bad < 5; ++len) {
        const Result &r = jobs[len].r;
        const bool good =
            !r.timed_out && r.signal == 0 && r.status == 1 && r.out == expects[len].out;
        if (!good) {
          ++bad;
          ADD_FAILURE() << "cut at " << len << ": status " << r.status << ", signal " << r.signal
                        << (r.timed_out ? " (timed out)" : "") << ", output\n"
                        << r.out << "instead of\n"
                        << expects[len].out;
        }
      }
      EXPECT_EQ(listing(), want_files);
      // The files left are complete.
      std::vector<std::string> outs;
      std::vector<const GifImage *> refs;
      for (const CutExpect &e : expects) {
        for (size_t k = 0; k < e.files.size(); ++k) {
          outs.push_back(e.files[k]);
          refs.push_back(&l.images[e.images[k]]);
        }
      }
      ASSERT_FALSE(outs.empty());
      if (dev == "TIFF") {
        const std::vector<Rgb> got = giffix::pil_rgb(outs, sub + "_logs");
        for (size_t k = 0; k < outs.size(); ++k) {
          EXPECT_TRUE(got[k].ok && got[k].width == refs[k]->width &&
                      got[k].height == refs[k]->height)
              << outs[k] << ": " << got[k].width << "x" << got[k].height;
        }
      } else {
        for (size_t k = 0; k < outs.size(); ++k) {
          const PsImage d = giffix::read_ps_image(outs[k]);
          EXPECT_TRUE(d.ok && d.width == refs[k]->width && d.height == refs[k]->height)
              << outs[k] << ": " << d.error;
        }
        EXPECT_EQ(gs_failures(outs), std::vector<std::string>{});
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Garbled files made byte by byte
// ---------------------------------------------------------------------------
// Colour i of the test palettes.
std::vector<unsigned char> colour(int i) {
  return {static_cast<unsigned char>(20 + i * 40), static_cast<unsigned char>(250 - i * 30),
          static_cast<unsigned char>((i * 70 + 9) % 256)};
}

std::string table(int entries) {
  std::string t;
  for (int i = 0; i < entries; ++i) {
    for (unsigned char c : colour(i)) t += static_cast<char>(c);
  }
  return t;
}

// Header and logical screen with a global table of 2 << bits colours (none
// for bits < 0).
std::string screen(int w, int h, int bits = 1, const std::string &version = "89a") {
  return giffix::logical_screen(w, h, bits, version) + (bits >= 0 ? table(2 << bits) : "");
}

// Each code with the width a decoder reads it with: min + 1 bits after a
// clear code, one more each time the next free code reaches the width's
// limit, at most 12 (the table stops at 4096 codes).
std::vector<std::pair<int, int>> widths(const std::vector<int> &codes, int min) {
  const int clear = 1 << min;
  int next = clear + 2, w = min + 1;
  bool first = true;
  std::vector<std::pair<int, int>> out;
  for (int c : codes) {
    out.push_back({c, w});
    if (c == clear) {
      next = clear + 2;
      w = min + 1;
      first = true;
      continue;
    }
    if (first) {
      first = false;
      continue;
    }
    if (next < 4096) ++next;
    if (next >= (1 << w) && w < 12) ++w;
  }
  return out;
}

// The LZW codes of pixels: a clear code, the greedy codes with a table that
// is never cleared (it stays full at 4096 codes), the end code. *when_full
// counts the codes sent while the table was full.
std::vector<int> lzw(const std::vector<int> &px, int min, int *when_full = nullptr) {
  const int clear = 1 << min;
  std::map<std::pair<int, int>, int> dict;
  int next = clear + 2, full = 0;
  std::vector<int> codes = {clear};
  int w = px[0];
  for (size_t i = 1; i < px.size(); ++i) {
    const auto it = dict.find({w, px[i]});
    if (it != dict.end()) {
      w = it->second;
      continue;
    }
    codes.push_back(w);
    if (next < 4096) {
      dict[{w, px[i]}] = next++;
    } else {
      ++full;
    }
    w = px[i];
  }
  codes.push_back(w);
  codes.push_back(clear + 1);
  if (when_full) *when_full = full;
  return codes;
}

// An image's code size and data sub-blocks for codes.
std::string data(const std::vector<int> &codes, int min, bool terminated = true) {
  return static_cast<char>(min) + sub_blocks(pack(widths(codes, min)), terminated);
}

// A w by h image of four colours and its pixels.
std::vector<int> pattern(int w, int h) {
  std::vector<int> px;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) px.push_back((x + 2 * y + x * y / 3) % 4);
  }
  return px;
}

// n random colour numbers below 4 (a linear congruential generator from
// seed), whose codes soon fill the code table.
std::vector<int> noise_of(int n, uint32_t seed) {
  std::vector<int> px;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    px.push_back(static_cast<int>((seed >> 16) & 3));
  }
  return px;
}

// The colour data a PostScript file shows for indices with a table of n
// colours (indices without an entry are black).
std::vector<unsigned char> rgb_of(const std::vector<int> &px, int n) {
  std::vector<unsigned char> out;
  for (int i : px) {
    const std::vector<unsigned char> c = i < n ? colour(i) : std::vector<unsigned char>{0, 0, 0};
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

struct Garbled {
  std::string name;
  std::string gif;
  Args args;  // after the file name
  std::string out;
  int status;
  // The PostScript files left, each with its colour data (empty: not
  // checked, only listed).
  std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
};

TEST(KorgifBroken, GarbledFilesEndWithTheirMessages) {
  tooltest::Install inst;
  const std::vector<int> px = pattern(10, 10);
  const std::string good = data(lzw(px, 2), 2);
  const std::string head = screen(10, 10);
  const std::string img = descriptor(0, 0, 10, 10) + good;
  const std::vector<unsigned char> want = rgb_of(px, 4);
  const std::vector<unsigned char> zeros = rgb_of(std::vector<int>(100, 0), 4);
  std::vector<int> one_then_zeros(100, 0);
  one_then_zeros[0] = 1;
  const std::string P = "PSCL";

  const std::vector<int> wide = pattern(2000, 10);
  // A random picture of four colours whose codes fill the table and go on
  // with 12-bit codes (no clear code after the first).
  const std::vector<int> noise = noise_of(200 * 160, 12345);
  int when_full = 0;
  const std::vector<int> noise_codes = lzw(noise, 2, &when_full);
  EXPECT_GT(when_full, 500) << "the table must be full long before the end";
  // One colour: codes equal to the next free code (a string followed by its
  // own first pixel).
  const std::vector<int> flat(100, 2);
  const std::vector<int> flat_codes = lzw(flat, 2);
  // Code size 11: literals below 256 of a 2048-code alphabet.
  std::vector<int> cs11_codes = {2048};
  for (int i : px) cs11_codes.push_back(i);
  cs11_codes.push_back(2049);
  // The pixels but the last row, with the end code, and the picture they
  // give: the last row padded with colour 0.
  std::vector<int> short_codes = lzw(std::vector<int>(px.begin(), px.end() - 10), 2);
  const std::vector<unsigned char> last_row_padded = [&] {
    std::vector<int> v(px.begin(), px.end() - 10);
    v.resize(100, 0);
    return rgb_of(v, 4);
  }();

  const std::vector<Garbled> cases = {
      {"not GIF",
       "GIX89a" + head.substr(6) + img + ";",
       {P},
       " <<<< Fileformat is not GIF!\n",
       1,
       {}},
      {"version 88a",
       screen(10, 10, 1, "88a") + img + ";",
       {P},
       " <<<< Fileversion of GIF file is not 87a!\n" + created(P, "g.ps"),
       0,
       {{"g.ps", want}}},
      {"no image separator",
       head + "X" + img + ";",
       {P},
       " <<<< The image separator ',' is missing!\n",
       1,
       {}},
      {"extension, then no separator",
       head + "!\xFE\x02hi" + std::string(1, '\0') + ";",
       {P},
       std::string(kExtension) + " <<<< The image separator ',' is missing!\n",
       1,
       {}},
      {"zero width",
       head + descriptor(0, 0, 0, 10) + good + ";",
       {"TIFF"},
       " <<<< The GIF image has no pixels (0 by 10)!\n",
       1,
       {}},
      {"zero height",
       head + descriptor(0, 0, 10, 0) + good + ";",
       {P},
       " <<<< The GIF image has no pixels (10 by 0)!\n",
       1,
       {}},
      {"TIFF of 2000 pixels a row",
       screen(2000, 10) + descriptor(0, 0, 2000, 10) + data(lzw(wide, 2), 2) + ";",
       {"TIFF"},
       created("TIFF", "g.tif"),
       0,
       {{"g.tif", rgb_of(wide, 4)}}},
      {"TIFF of 2001 pixels a column",
       screen(10, 2001) + descriptor(0, 0, 10, 2001) + data(lzw(pattern(10, 2001), 2), 2) + ";",
       {"TIFF"},
       " <<<< The picture of 10 by 2001 pixels is too large for the TIFF device (at most 2000 "
       "by 2000)!\n",
       1,
       {}},
      // A few bytes cannot hold the data of a huge image: refused before
      // anything is written, on every route and for any window of it.
      {"huge image to TIFF",
       screen(65535, 65535) + descriptor(0, 0, 65535, 65535) + good + ";",
       {"TIFF"},
       " <<<< The GIF file g.gif is too short for an image of 65535 by 65535 pixels!\n",
       1,
       {}},
      {"huge image, a window of it",
       screen(65535, 65535) + descriptor(0, 0, 65535, 65535) + good + ";",
       {P, "W=0,0,10,10"},
       " <<<< The GIF file g.gif is too short for an image of 65535 by 65535 pixels!\n",
       1,
       {}},
      {"image right of the screen",
       screen(12, 12) + descriptor(3, 0, 10, 10) + good + ";",
       {P},
       " <<<< The GIF image of 10 by 10 pixels at 3, 0 lies outside its screen of 12 by 12!\n",
       1,
       {}},
      {"image below the screen",
       screen(12, 12) + descriptor(0, 65530, 10, 10) + good + ";",
       {P},
       " <<<< The GIF image of 10 by 10 pixels at 0, 65530 lies outside its screen of 12 by "
       "12!\n",
       1,
       {}},
      {"code size 0",
       head + descriptor(0, 0, 10, 10) + '\0' + good.substr(1) + ";",
       {P},
       " <<<< Bad value for Codesize 0\n",
       1,
       {{"g.ps", zeros}}},
      {"code size 1",
       head + descriptor(0, 0, 10, 10) + '\1' + good.substr(1) + ";",
       {P},
       " <<<< Bad value for Codesize 1\n",
       1,
       {{"g.ps", zeros}}},
      {"code size 12",
       head + descriptor(0, 0, 10, 10) + '\x0C' + good.substr(1) + ";",
       {P},
       " <<<< Bad value for Codesize 12\n",
       1,
       {{"g.ps", zeros}}},
      {"code size 255",
       head + descriptor(0, 0, 10, 10) + '\xFF' + good.substr(1) + ";",
       {"TIFF"},
       " <<<< Bad value for Codesize 255\n",
       1,
       {{"g.tif", {}}}},
      {"code size 11",
       head + img.substr(0, 10) + data(cs11_codes, 11) + ";",
       {P},
       created(P, "g.ps"),
       0,
       {{"g.ps", want}}},
      // Code 7 when the next free code is 6; the next image goes on.
      {"code beyond the table",
       head + img.substr(0, 10) + data({4, 1, 7, 1, 1, 5}, 2) + img + ";",
       {P},
       " <<<< Bad GIF data!\n" + created(P, "g_1.ps"),
       1,
       {{"g.ps", rgb_of(one_then_zeros, 4)}, {"g_1.ps", want}}},
      {"first code not a literal",
       head + img.substr(0, 10) + data({4, 6, 1, 5}, 2) + ";",
       {P},
       " <<<< Bad GIF data!\n",
       1,
       {{"g.ps", zeros}}},
      {"first code not a literal, no clear code",
       head + img.substr(0, 10) + data({6, 1, 5}, 2) + ";",
       {P},
       " <<<< Bad GIF data!\n",
       1,
       {{"g.ps", zeros}}},
      {"literal beyond the table",
       screen(10, 10, 1) + img.substr(0, 10) +
           [&] {
             std::vector<int> c = {8};
             for (int i = 0; i < 100; ++i) c.push_back(i % 10 == 9 ? 6 : 1);
             c.push_back(9);
             return data(c, 3);
           }() +
           ";",
       {P},
       created(P, "g.ps"),
       0,
       {{"g.ps",
         [&] {
           std::vector<int> v;
           for (int i = 0; i < 100; ++i) v.push_back(i % 10 == 9 ? 6 : 1);
           return rgb_of(v, 4);
         }()}}},
      {"no colour table",
       screen(10, 10, -1) + img + ";",
       {P},
       created(P, "g.ps"),
       0,
       {{"g.ps", std::vector<unsigned char>(300, 0)}}},
      // After the end code a "," instead of the zero-length block: the image
      // is complete, the next one is not read.
      {"zero-length block missing",
       head + img.substr(0, 10) + data(lzw(px, 2), 2, false) + img + ";",
       {P},
       " <<<< End of picture sign is missing!\n" + created(P, "g.ps"),
       1,
       {{"g.ps", want}}},
      {"end code missing",
       head + img.substr(0, 10) +
           [&] {
             std::vector<int> c = lzw(px, 2);
             c.pop_back();
             return data(c, 2);
           }() +
           ";",
       {P},
       created(P, "g.ps"),
       0,
       {{"g.ps", want}}},
      {"trailer missing",
       head + img,
       {P},
       std::string(kEof) + created(P, "g.ps"),
       1,
       {{"g.ps", want}}},
      {"two images, trailer missing",
       head + img + img,
       {P},
       std::string(kEof) + created(P, "g.ps") + created(P, "g_1.ps"),
       1,
       {{"g.ps", want}, {"g_1.ps", want}}},
      {"extension without its zero-length block",
       head + "!\xFE\x05hello",
       {P},
       std::string(kExtension) + kEof,
       1,
       {}},
      {"extension block past the end",
       head + "!\xFE\x40hello",
       {P},
       std::string(kExtension) + kEof,
       1,
       {}},
      {"end inside the global table", head.substr(0, 13 + 5), {P}, kEof, 1, {}},
      {"end inside a local table",
       head + descriptor(0, 0, 10, 10, 0x81) + table(2),
       {P},
       kEof,
       1,
       {}},
      {"end inside the descriptor", head + img.substr(0, 6), {P}, kEof, 1, {}},
      {"sub-block past the end",
       head + img.substr(0, 10) + '\2' + '\xC8' + good.substr(2, 6),
       {P},
       truncated("g.gif"),
       1,
       {{"g.ps", {}}}},
      {"end of file after the code size",
       head + img.substr(0, 11),
       {"TIFF"},
       truncated("g.gif"),
       1,
       {{"g.tif", {}}}},
      {"zero-length block before the last row",
       head + img.substr(0, 10) +
           [&] {
             std::vector<int> c = short_codes;
             c.pop_back();
             return data(c, 2);
           }() +
           ";",
       {P},
       padded("g.gif"),
       1,
       {{"g.ps", last_row_padded}}},
      {"end code before the last row",
       head + img.substr(0, 10) + data(short_codes, 2) + ";",
       {P},
       padded("g.gif"),
       1,
       {{"g.ps", last_row_padded}}},
      {"clear code, end code",
       head + img.substr(0, 10) + data({4, 5}, 2) + ";",
       {P},
       padded("g.gif"),
       1,
       {{"g.ps", zeros}}},
      {"clear code, end code after the pixels",
       head + img.substr(0, 10) +
           [&] {
             std::vector<int> c = lzw(px, 2);
             c.back() = 4;
             c.push_back(5);
             return data(c, 2);
           }() +
           ";",
       {P},
       created(P, "g.ps"),
       0,
       {{"g.ps", want}}},
      {"codes equal to the next free code",
       head + img.substr(0, 10) + data(flat_codes, 2) + ";",
       {P},
       created(P, "g.ps"),
       0,
       {{"g.ps", rgb_of(flat, 4)}}},
      {"full table, 12-bit codes without a clear code",
       screen(200, 160) + descriptor(0, 0, 200, 160) + data(noise_codes, 2) + ";",
       {P},
       created(P, "g.ps"),
       0,
       {{"g.ps", rgb_of(noise, 4)}}},
  };

  for (const Garbled &c : cases) {
    SCOPED_TRACE(c.name);
    InDir in(inst.path() + "/case" + std::to_string(&c - cases.data()));
    tooltest::spit("g.gif", c.gif);
    Args args = {"g.gif"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto t0 = std::chrono::steady_clock::now();
    const Result r = tooltest::korgif(args, "", 20);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_LT(secs, 10.0);
    std::set<std::string> want_files = {"g.gif"};
    for (const auto &f : c.files) want_files.insert(f.first);
    EXPECT_EQ(listing(), want_files);
    for (const auto &[file, rgb] : c.files) {
      if (file.size() > 3 && file.substr(file.size() - 3) == ".ps") {
        const PsImage d = giffix::read_ps_image(file);
        EXPECT_TRUE(d.ok) << file << ": " << d.error;
        if (!rgb.empty()) {
          EXPECT_TRUE(d.data == rgb) << file << " has other pixels";
        }
      } else {
        const std::vector<Rgb> got = giffix::pil_rgb({file}, inst.path());
        EXPECT_TRUE(got[0].ok) << file << " is not a readable image";
        if (!rgb.empty() && got[0].ok) {
          // The 16-bit TIFF palette rounds by at most 1.
          ASSERT_EQ(got[0].px.size(), rgb.size()) << file;
          int worst = 0;
          for (size_t k = 0; k < rgb.size(); ++k) {
            worst = std::max(worst, std::abs(got[0].px[k] - rgb[k]));
          }
          EXPECT_LE(worst, 1) << file << " has other pixels";
        }
      }
    }
  }
}

// The hand-made streams of the valid cases are GIF files that PIL decodes to
// the same pixels: the table stays full and 12-bit codes go on; codes equal
// to the next free code.
TEST(KorgifBroken, HandMadeStreamsDecodeInPil) {
  tooltest::Install inst;
  const std::vector<int> noise = noise_of(190 * 150, 777);
  int when_full = 0;
  const std::vector<int> codes = lzw(noise, 2, &when_full);
  EXPECT_GT(when_full, 300);
  tooltest::spit("n.gif", screen(190, 150) + descriptor(0, 0, 190, 150) + data(codes, 2) + ";");
  const std::vector<int> flat(120, 3);
  tooltest::spit("f.gif", screen(12, 10) + descriptor(0, 0, 12, 10) + data(lzw(flat, 2), 2) + ";");
  const std::vector<Rgb> got = giffix::pil_rgb({"n.gif", "f.gif"}, inst.path());
  ASSERT_TRUE(got[0].ok);
  ASSERT_TRUE(got[1].ok);
  EXPECT_TRUE(got[0].px == rgb_of(noise, 4));
  EXPECT_TRUE(got[1].px == rgb_of(flat, 4));
  // korgif agrees.
  const Result r = tooltest::korgif({"n.gif", "PSCL"}, "", 20);
  EXPECT_EQ(r.out, created("PSCL", "n.ps"));
  EXPECT_TRUE(giffix::read_ps_image("n.ps").data == rgb_of(noise, 4));
}

// A small file that claims 65535 by 65535 pixels and ends after one: the
// PostScript route must refuse it or finish quickly without writing
// gigabytes (the run has a file size limit of about 20 MB).
TEST(KorgifBroken, HugeImageToPostScriptIsRefusedOrSmall) {
  tooltest::Install inst;
  tooltest::spit("h.gif",
                 screen(65535, 65535) + descriptor(0, 0, 65535, 65535) + data({4, 1, 5}, 2) + ";");
  const auto t0 = std::chrono::steady_clock::now();
  const Result r = tooltest::run(
      "/bin/sh", {"-c", "ulimit -f 40000; exec \"$0\" h.gif PSCL", tooltest::kKorgif}, "", 30);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0) << "ended by a signal (SIGXFSZ: the file grew beyond the limit)";
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" <<<< The GIF file h.gif is too short for an image of 65535 by 65535 "
                       "pixels!\n"),
            std::string::npos)
      << r.out;
  EXPECT_LT(secs, 10.0);
  EXPECT_FALSE(tooltest::exists("h.ps"));
}

}  // namespace
