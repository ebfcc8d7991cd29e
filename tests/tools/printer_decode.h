// Test helper: decoders of the raster printer files that korhpj writes,
// built from the printer languages themselves, not from korhpj's code.
//
// PCL: reset (ESC E), resolution (ESC*t#R), raster width (ESC*r#S), planes
// (ESC*r#U), palette (ESC*v#A #B #C #I), compression (ESC*b#M, modes 0 and
// 1), start and end of raster graphics (ESC*r#A, ESC*rB / ESC*rC) and row
// transfers (ESC*b#V for a plane, ESC*b#W for the last plane of a row). The
// rows become a picture of colour indices: bit p of a dot's index is the dot
// of plane p.
//
// Epson FX: carriage return, line feed by ESC J n (n/216 inch), form feed
// and the column graphics ESC L (120 dpi) and ESC Z (240 dpi) with their
// two count bytes. A column byte's most significant bit is the top pin; the
// pins lie 3/216 inch apart, so the picture has rows of 1/216 inch.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace printer {

// A picture of colour indices, row after row; 0 is an empty dot.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> dots;

  int at(int c, int r) const {
    if (c < 0 || r < 0 || c >= width || r >= height) return 0;
    return dots[static_cast<size_t>(r) * width + c];
  }
  // Makes the picture at least w by h dots; new dots are empty.
  void extend(int w, int h) {
    if (w <= width && h <= height) return;
    const int nw = w > width ? w : width, nh = h > height ? h : height;
    if (nw == width) {  // rows are only added
      dots.resize(static_cast<size_t>(nw) * nh, 0);
      height = nh;
      return;
    }
    std::vector<uint8_t> grown(static_cast<size_t>(nw) * nh, 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) grown[static_cast<size_t>(y) * nw + x] = at(x, y);
    }
    dots.swap(grown);
    width = nw;
    height = nh;
  }
  // Stores v at (c, r), growing the picture when needed.
  void put(int c, int r, int v) {
    extend(c + 1, r + 1);
    dots[static_cast<size_t>(r) * width + c] = static_cast<uint8_t>(v);
  }
  long count() const {
    long n = 0;
    for (uint8_t d : dots) n += d != 0;
    return n;
  }
};

// ---------------------------------------------------------------------------
// PCL
// ---------------------------------------------------------------------------
struct Pcl {
  Picture picture;                            // rows in order of transfer, from row 0
  int resolution = 0;                         // ESC*t#R
  int raster_width = -1;                      // ESC*r#S, -1 when never given
  int planes = 1;                             // ESC*r#U
  int compression = 0;                        // ESC*b#M
  int rows = 0;                               // rows transferred
  int starts = 0, ends = 0;                   // ESC*r#A and ESC*rB / ESC*rC
  std::map<int, std::array<int, 3>> palette;  // index: red, green, blue
  std::vector<std::string> commands;          // each without ESC and data
  std::string error;                          // the first fault, "" when none
};

namespace detail {

inline bool pcl_param(char c) { return c >= 0x21 && c <= 0x2F; }
inline bool pcl_group(char c) { return c >= 0x60 && c <= 0x7E; }
inline bool pcl_final(char c) { return c >= 0x40 && c <= 0x5E; }
inline bool pcl_more(char c) { return c >= 0x60 && c <= 0x7E; }

}  // namespace detail

inline Pcl decode_pcl(const std::string &s) {
  Pcl p;
  std::vector<std::vector<uint8_t>> row_planes;  // planes of the row being sent
  bool in_raster = false;
  std::array<int, 3> rgb{0, 0, 0};  // colour components until assigned
  size_t i = 0;
  auto fail = [&](const std::string &why) {
    if (p.error.empty()) p.error = why + " at byte " + std::to_string(i);
  };
  auto finish_row = [&]() {
    int width = 0;
    for (const auto &pl : row_planes) width = std::max<int>(width, static_cast<int>(pl.size()) * 8);
    if (p.raster_width > width) width = p.raster_width;
    p.picture.extend(width, p.rows + 1);
    for (int c = 0; c < width; ++c) {
      int idx = 0;
      for (size_t k = 0; k < row_planes.size() && k < static_cast<size_t>(p.planes); ++k) {
        const auto &pl = row_planes[k];
        const size_t b = static_cast<size_t>(c) / 8;
        if (b < pl.size() && (pl[b] & (0x80 >> (c % 8)))) idx |= 1 << k;
      }
      if (idx) p.picture.put(c, p.rows, idx);
    }
    ++p.rows;
    row_planes.clear();
  };
  auto transfer = [&](long n, bool last) {
    if (n < 0 || i + static_cast<size_t>(n) > s.size()) {
      fail("transfer beyond the end");
      i = s.size();
      return;
    }
    std::vector<uint8_t> data(s.begin() + static_cast<long>(i),
                              s.begin() + static_cast<long>(i) + n);
    i += static_cast<size_t>(n);
    if (!in_raster) fail("transfer outside raster graphics");
    if (p.compression == 1) {
      if (n % 2 != 0) fail("odd length of a mode-1 row");
      std::vector<uint8_t> out;
      for (size_t k = 0; k + 1 < data.size(); k += 2)
        out.insert(out.end(), data[k] + 1u, data[k + 1]);
      data.swap(out);
    } else if (p.compression != 0) {
      fail("compression mode " + std::to_string(p.compression) + " not decoded");
    }
    row_planes.push_back(std::move(data));
    if (last) finish_row();
  };
  while (i < s.size()) {
    const char c = s[i++];
    if (c != 0x1B) {
      fail("byte outside a command");
      continue;
    }
    if (i >= s.size()) {
      fail("escape at the end");
      break;
    }
    const char a = s[i++];
    if (a == 'E') {  // reset
      p.commands.push_back("E");
      p.planes = 1;
      p.compression = 0;
      p.raster_width = -1;
      p.palette.clear();
      in_raster = false;
      continue;
    }
    if (!detail::pcl_param(a) || i >= s.size() || !detail::pcl_group(s[i])) {
      fail("unknown escape sequence");
      continue;
    }
    const char g = s[i++];
    std::string text = std::string(1, a) + g;
    for (;;) {
      // value field: optional sign, digits, optional fraction
      std::string num;
      while (i < s.size() &&
             (s[i] == '+' || s[i] == '-' || s[i] == '.' || (s[i] >= '0' && s[i] <= '9')))
        num += s[i++];
      if (i >= s.size()) {
        fail("unterminated command");
        break;
      }
      const char f = s[i++];
      const bool final = detail::pcl_final(f);
      if (!final && !detail::pcl_more(f)) {
        fail("bad parameter character");
        break;
      }
      const char up = final ? f : static_cast<char>(f - 0x20);
      const bool has = !num.empty();
      const long v = has ? std::strtol(num.c_str(), nullptr, 10) : 0;
      text += num + up;
      const std::string key = std::string(1, a) + g + up;
      if (key == "*tR") {
        p.resolution = static_cast<int>(v);
      } else if (key == "*rS") {
        p.raster_width = static_cast<int>(v);
      } else if (key == "*rU") {
        p.planes = static_cast<int>(v < 0 ? -v : v);
      } else if (key == "*bM") {
        p.compression = static_cast<int>(v);
      } else if (key == "*rA") {
        in_raster = true;
        ++p.starts;
      } else if (key == "*rB" || key == "*rC") {
        if (!row_planes.empty()) finish_row();
        in_raster = false;
        ++p.ends;
      } else if (key == "*vA" || key == "*vB" || key == "*vC") {
        rgb[up - 'A'] = static_cast<int>(v);
      } else if (key == "*vI") {
        p.palette[static_cast<int>(v)] = rgb;
      } else if (key == "*bV" || key == "*bW") {
        p.commands.push_back(text);
        transfer(v, up == 'W');
        text = std::string(1, a) + g;
        if (final) break;
        continue;
      } else {
        fail("unknown command " + key);
      }
      if (final) break;
    }
    if (text.size() > 2) p.commands.push_back(text);
  }
  if (!row_planes.empty()) fail("row not ended");
  return p;
}

// ---------------------------------------------------------------------------
// Epson FX
// ---------------------------------------------------------------------------
struct Epson {
  Picture picture;            // rows of 1/216 inch, columns at column_dpi
  int column_dpi = 0;         // 120 (ESC L) or 240 (ESC Z); 0 without graphics
  int position = 0;           // paper advance so far, 1/216 inch
  std::vector<int> advances;  // every ESC J n in order
  int graphics = 0;           // column graphics commands
  int form_feeds = 0;
  std::string error;
};

inline Epson decode_epson(const std::string &s) {
  Epson e;
  int column = 0;  // head position in columns of the current graphics
  size_t i = 0;
  auto fail = [&](const std::string &why) {
    if (e.error.empty()) e.error = why + " at byte " + std::to_string(i);
  };
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c == 0x0D) {
      column = 0;
    } else if (c == 0x0C) {
      ++e.form_feeds;
      if (i != s.size()) fail("data after the form feed");
    } else if (c == 0x1B && i < s.size()) {
      const char k = s[i++];
      if (k == 'J' && i < s.size()) {
        const int n = static_cast<unsigned char>(s[i++]);
        e.advances.push_back(n);
        e.position += n;
      } else if ((k == 'L' || k == 'Z') && i + 2 <= s.size()) {
        const int dpi = k == 'L' ? 120 : 240;
        if (e.column_dpi != 0 && e.column_dpi != dpi) fail("mixed column densities");
        e.column_dpi = dpi;
        const int n = static_cast<unsigned char>(s[i]) + 256 * static_cast<unsigned char>(s[i + 1]);
        i += 2;
        if (i + static_cast<size_t>(n) > s.size()) {
          fail("graphics beyond the end");
          break;
        }
        ++e.graphics;
        e.picture.extend(column + n, e.position + 22);
        for (int col = 0; col < n; ++col) {
          const unsigned char b = static_cast<unsigned char>(s[i + col]);
          for (int pin = 0; pin < 8; ++pin) {
            if (b & (0x80 >> pin)) e.picture.put(column + col, e.position + 3 * pin, 1);
          }
        }
        i += static_cast<size_t>(n);
        column += n;
      } else {
        fail("unknown escape sequence");
      }
    } else {
      fail("unknown byte");
    }
  }
  if (e.form_feeds != 1) fail("no single form feed at the end");
  return e;
}

}  // namespace printer
