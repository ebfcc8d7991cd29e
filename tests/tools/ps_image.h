// The PostScript image files of the image tools (korgif, kortif, korimg)
// read back: the header lines up to the image operator, the data lines of
// 80 upper-case hexadecimal digits (the last one shorter) and the trailer
// "grestore showpage"; and ghostscript's rendering of such a file compared
// with the pixels it should show.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "image_files.h"
#include "tool_run.h"

namespace imgtest {

// A PostScript image file: its header lines (up to the image operator), its
// data bytes and the first fault of its layout ("" when none).
struct PsImage {
  bool ok = false;
  std::string error;
  std::vector<std::string> head;
  int width = 0, height = 0;  // of the string ("/picstr") and of the scale line
  int scale_width = 0;        // the width on the scale line
  bool colour = false;        // "colorimage": three bytes a pixel
  std::vector<unsigned char> data;
};

inline PsImage read_ps_image(const std::string &file) {
  PsImage p;
  const std::vector<std::string> lines = tooltest::lines_of(tooltest::slurp(file));
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    p.head.push_back(lines[i]);
    std::sscanf(lines[i].c_str(), "/picstr %d string def", &p.width);
    int pw, ph, bits;
    std::sscanf(lines[i].c_str(), "%d %d scale %d %d %d", &pw, &ph, &p.scale_width, &p.height,
                &bits);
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
    p.error = "the last line is not \"grestore showpage\"";
    return p;
  }
  for (size_t k = i + 1; k + 1 < lines.size(); ++k) {
    const std::string &s = lines[k];
    if (s.size() % 2 || s.empty() || s.size() > 80 || (k + 2 < lines.size() && s.size() != 80)) {
      p.error =
          "data line " + std::to_string(k + 1) + " has " + std::to_string(s.size()) + " digits";
      return p;
    }
    for (size_t j = 0; j < s.size(); j += 2) {
      const std::string two = s.substr(j, 2);
      if (two.find_first_not_of("0123456789ABCDEF") != std::string::npos) {
        p.error = "not upper-case hexadecimal in line " + std::to_string(k + 1) + ": " + two;
        return p;
      }
      p.data.push_back(static_cast<unsigned char>(std::stoi(two, nullptr, 16)));
    }
  }
  const size_t want = static_cast<size_t>(p.width) * p.height * (p.colour ? 3 : 1);
  if (p.data.size() != want) {
    p.error = std::to_string(p.data.size()) + " data bytes instead of " + std::to_string(want) +
              " for " + std::to_string(p.width) + " by " + std::to_string(p.height);
  }
  p.ok = p.error.empty();
  return p;
}

// The data of file, which must be a faultless w by h image of the kind
// given.
inline std::vector<unsigned char> ps_data(const std::string &file, int w, int h, bool colour) {
  const PsImage p = read_ps_image(file);
  EXPECT_EQ(p.error, "") << file;
  EXPECT_EQ(p.width, w) << file;
  EXPECT_EQ(p.height, h) << file;
  EXPECT_EQ(p.colour, colour) << file;
  return p.data;
}

// Renders a PostScript image file of kortif or korimg with ghostscript at
// 72 dpi on an 850 by 850 point page (png16m) and compares it with the
// expected pixels of the w by h image (three bytes a pixel, or one for
// grey): every probe (every third device pixel) whose image pixel has a
// uniform 5 by 5 neighbourhood must have that pixel's colour, the margins
// must be white. Returns the number of probes compared (0 after a
// failure).
inline int compare_rendering(const std::string &ps, int w, int h, bool colour,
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
  const PsImage p = read_ps_image(ps);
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
      // The centre of the device pixel in page coordinates (y upwards).
      const double px = dx + 0.5, py = kPage - (dy + 0.5);
      double u, v;  // position in the image, columns and rows from the top left
      if (rotated) {
        u = (py - 28) / pw * w;
        v = (px - 20) / ph * h;
      } else {
        u = (px - 20) / pw * w;
        v = (28 + ph - py) / ph * h;
      }
      const int sx = static_cast<int>(std::floor(u)), sy = static_cast<int>(std::floor(v));
      if (u < -3 || v < -3 || u > w + 3 || v > h + 3) {
        // Well outside the image: the white page.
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

}  // namespace imgtest
