// The TIFF writer: the current picture as an uncompressed 8-bit palette
// TIFF, little-endian, one row per strip:
//   0     "II", 42, the directory offset 8
//   8     11 entries: new subfile type 0, width, length, 8 bits per sample,
//         no compression, palette colour, strip offsets (146), 1 sample per
//         pixel, 1 row per strip, strip byte counts (146 + 4h), colour map
//         (146 + 6h); then the zero link
//   146   h strip offsets, h strip byte counts, the colour map (256 red,
//         256 green, 256 blue values, each component c as c * 257), then
//         the h rows of w bytes
// Values of at most four bytes stand in their directory entry as TIFF
// requires (the strip offset of a one-row picture, the byte counts of one or
// two rows); the arrays are written at their offsets all the same, so the
// layout of the file does not depend on the height. Every number is written
// byte by byte, so the file is the same on every host.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/blocks.h"
#include "devices/raster.h"

namespace {

constexpr int kNameCapacity = 60;

void put16(std::vector<unsigned char> &out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void put32(std::vector<unsigned char> &out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A directory entry of type 3 (16-bit) or 4 (32-bit); a 16-bit value
// stands in the first two bytes of the value field.
void entry(std::vector<unsigned char> &out, int tag, int type, uint32_t count, uint32_t value) {
  put16(out, static_cast<uint32_t>(tag));
  put16(out, static_cast<uint32_t>(type));
  put32(out, count);
  if (type == 3) {
    put16(out, value);
    put16(out, 0);
  } else {
    put32(out, value);
  }
}

// The directory entry of the strip byte counts: inline (w, and w again for
// two rows) when the h 16-bit values fit into four bytes.
void byte_count_entry(std::vector<unsigned char> &out, uint32_t w, uint32_t h) {
  if (h <= 2) {
    put16(out, 279);
    put16(out, 3);
    put32(out, h);
    put16(out, w);
    put16(out, h == 2 ? w : 0);
  } else {
    entry(out, 279, 3, h, static_cast<uint32_t>(kTiffArrays) + 4 * h);
  }
}

// The header, directory, strip arrays and colour map of a w by h picture.
std::vector<unsigned char> tiff_head(uint32_t w, uint32_t h, const uint16_t *map) {
  std::vector<unsigned char> out;
  const uint32_t arrays = static_cast<uint32_t>(kTiffArrays);
  const uint32_t map_at = arrays + 6 * h;
  const uint32_t rows_at = map_at + static_cast<uint32_t>(kTiffMapBytes);
  out.reserve(static_cast<size_t>(rows_at) + 8 * static_cast<size_t>(h));
  for (unsigned char b : {0x49, 0x49, 0x2A, 0x00}) out.push_back(b);
  put32(out, 8);
  put16(out, kTiffEntries);
  entry(out, 254, 4, 1, 0);
  entry(out, 256, 3, 1, w);
  entry(out, 257, 3, 1, h);
  entry(out, 258, 3, 1, 8);
  entry(out, 259, 3, 1, 1);
  entry(out, 262, 3, 1, 3);
  entry(out, 273, 4, h, h == 1 ? rows_at : arrays);
  entry(out, 277, 3, 1, 1);
  entry(out, 278, 3, 1, 1);
  byte_count_entry(out, w, h);
  entry(out, 320, 3, 768, map_at);
  put32(out, 0);
  for (uint32_t y = 0; y < h; ++y) put32(out, rows_at + y * w);
  for (uint32_t y = 0; y < h; ++y) put16(out, w);
  for (int i = 0; i < 768; ++i) put16(out, map[i]);
  return out;
}

// Reports a warning under this routine's name (pixel access in between
// names its own routines).
void warn_file(int n, const char *name) {
  jqqlev(0, 3, "rtiff");
  warnc1(n, name);
}

}  // namespace

void rtiff(const char *file) {
  if (jqqlev(1, 3, "rtiff") != 0) return;
  const Ivray &iv = g_ivray;
  if (is_file_or_terminal(iv.idevic)) {
    warnin(40);
    return;
  }
  if (!imgpic("rtiff")) return;
  const int w = iv.nwinw, h = iv.nwinh;
  if (w < 1 || h < 1 || w > kTiffMaxSide || h > kTiffMaxSide) {
    warni1(51, w < h ? w : h);
    qqofai();
    return;
  }
  qqstrk();
  if (!file || std::strlen(file) > static_cast<size_t>(kNameCapacity)) {
    warnc1(37, file ? file : "");
    return;
  }
  char name[kNameCapacity + 1];
  std::strcpy(name, file);
  gfilnn(name);
  std::FILE *fp = std::fopen(name, "wb");
  if (!fp) {
    warnc1(36, name);
    return;
  }
  uint16_t *map = static_cast<uint16_t *>(qqvalc(768, sizeof(uint16_t)));
  if (!map) {
    warnin(53);
    qqofai();
    std::fclose(fp);
    return;
  }
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    gbyt03(g_cycles.ivltab[i], &r, &g, &b);
    map[i] = static_cast<uint16_t>(r * 257);
    map[256 + i] = static_cast<uint16_t>(g * 257);
    map[512 + i] = static_cast<uint16_t>(b * 257);
  }
  const std::vector<unsigned char> head =
      tiff_head(static_cast<uint32_t>(w), static_cast<uint32_t>(h), map);
  std::free(map);
  bool ok = std::fwrite(head.data(), 1, head.size(), fp) == head.size();
  unsigned char *row = static_cast<unsigned char *>(qqvalc(static_cast<size_t>(w), 1));
  if (!row) {
    warnin(53);
    qqofai();
    std::fclose(fp);
    return;
  }
  imgini();
  if (g_ivray.imgmod != 1) {
    // No pixel access: the rows cannot be read, and nothing is made up.
    qqofai();
    std::free(row);
    std::fclose(fp);
    return;
  }
  for (int y = 0; y < h && ok; ++y) {
    rpxrow(row, 0, y, w);
    ok = std::fwrite(row, 1, static_cast<size_t>(w), fp) == static_cast<size_t>(w);
  }
  imgfin();
  std::free(row);
  if (std::fclose(fp) != 0) ok = false;
  if (!ok) warn_file(36, name);
}
