// CGM output: binary Computer Graphics Metafile, one picture of polylines
// and line colours.
//
// The file is a sequence of 80-byte records (the line buffer cuts them;
// elements run across record boundaries) and the last record is filled with
// blanks. Every 16-bit value is big-endian. An element starts with a header
// word: class in the top 4 bits, element id in the next 7, the parameter
// length in the low 5 (31: long form, the length follows in a second word).
// Coordinates are VDC: device units (0.05 mm at scaling factor 1) minus
// 32767, so the page's lower left corner is VDC -32767, y upwards.
//
//   header   BEGIN METAFILE, METAFILE VERSION 1, METAFILE DESCRIPTION,
//            METAFILE ELEMENT LIST, METAFILE DEFAULTS REPLACEMENT (VDC
//            EXTENT), BEGIN PICTURE, VDC EXTENT, SCALING MODE metric
//            0.05 mm per VDC unit, BEGIN PICTURE BODY (104 bytes)
//   body     POLYLINE 40 3F, 4 n, n points of x and y (1 <= n <= 50);
//            LINE COLOUR 50 81, index, 00 (written by the colour switch)
//   trailer  END PICTURE, END METAFILE 00 A0 00 40 (written by korfin)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

constexpr int kMaxPoints = 50;
constexpr int kVdcMax = 32767;

// Polyline encoder state: the held points (VDC), their count and the last
// point of the previous polyline.
int16_t g_px[kMaxPoints];
int16_t g_py[kMaxPoints];
int g_count = 0;
int16_t g_lastx = 0;
int16_t g_lasty = 0;
bool g_clamp_warned = false;  // warning 39 given for this plot

// Record reader of gbyte2.
CgmEndHook g_end_hook = nullptr;
constexpr int kRecordWords = 40;
uint16_t g_words[kRecordWords];
int g_nwords = 0;  // words of the current record
int g_next = 0;    // next word to return

const unsigned char kHeader[104] = {
    // BEGIN METAFILE, empty name
    0x00, 0x21, 0x00, 0x00,
    // METAFILE VERSION 1
    0x10, 0x22, 0x00, 0x01,
    // METAFILE DESCRIPTION, long form, 40 bytes: count 39 and the text
    0x10, 0x5F, 0x00, 0x28, 39, 'C', 'G', 'M', ' ', 'B', 'I', 'N', 'A', 'R', 'Y', ' ', 'E', 'N',
    'C', 'O', 'D', 'I', 'N', 'G', ' ', 'Z', 'U', 'R', 'M', ' ', '1', '.', '0', ' ', '0', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    // METAFILE ELEMENT LIST
    0x11, 0x6E, 0x00, 0x03, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x01,
    // METAFILE DEFAULTS REPLACEMENT holding VDC EXTENT
    0x11, 0x8A, 0x20, 0xC8, 0x80, 0x01, 0x80, 0x01, 0x7F, 0xFF, 0x7F, 0xFF,
    // BEGIN PICTURE, empty name
    0x00, 0x61, 0x00, 0x00,
    // VDC EXTENT (-32767, -32767) to (32767, 32767)
    0x20, 0xC8, 0x80, 0x01, 0x80, 0x01, 0x7F, 0xFF, 0x7F, 0xFF,
    // SCALING MODE metric, 0.05 mm per VDC unit (IEEE single)
    0x20, 0x26, 0x00, 0x01, 0x3D, 0x4C, 0xCC, 0xC8,
    // BEGIN PICTURE BODY
    0x00, 0x80};

// VDC of a device coordinate: rounded half away from zero, minus 32767.
// Values outside the extent (and NaN) are clamped into it with warning 39,
// given once per plot.
int16_t vdc(float v) {
  const double d = v;
  if (d > -0.5 && d < 65534.5) {
    return static_cast<int16_t>(static_cast<int>(d + 0.5) - kVdcMax);
  }
  if (!g_clamp_warned) {
    g_clamp_warned = true;
    warnin(39);
  }
  return static_cast<int16_t>(d >= 65534.5 ? kVdcMax : -kVdcMax);
}

inline unsigned char *put16(unsigned char *p, int v) {
  p[0] = static_cast<unsigned char>((v >> 8) & 0xFF);
  p[1] = static_cast<unsigned char>(v & 0xFF);
  return p + 2;
}

// Writes the held points as one POLYLINE element.
void write_polyline() {
  unsigned char elem[4 + 4 * kMaxPoints];
  unsigned char *p = put16(elem, 0x403F);
  p = put16(p, 4 * g_count);
  for (int i = 0; i < g_count; ++i) {
    p = put16(p, g_px[i]);
    p = put16(p, g_py[i]);
  }
  qqsbuf(reinterpret_cast<const char *>(elem), static_cast<int>(p - elem));
}

}  // namespace

void inicgm(int) {
  g_count = 0;
  g_lastx = 0;
  g_lasty = 0;
  g_clamp_warned = false;
  qqsbuf(reinterpret_cast<const char *>(kHeader), static_cast<int>(sizeof kHeader));
}

void drwcgm(float x, float y, int ipen) {
  if (ipen == 2) {
    if (g_count == 0) {
      g_px[0] = g_lastx;
      g_py[0] = g_lasty;
      g_count = 1;
    }
    g_px[g_count] = vdc(x);
    g_py[g_count] = vdc(y);
    if (++g_count == kMaxPoints) {
      write_polyline();
      g_px[0] = g_px[kMaxPoints - 1];
      g_py[0] = g_py[kMaxPoints - 1];
      g_count = 1;
    }
  } else if (ipen == 3) {
    if (g_count > 0) write_polyline();
    g_px[0] = vdc(x);
    g_py[0] = vdc(y);
    g_count = 1;
  } else if (ipen == 999) {
    if (g_count > 0) {
      write_polyline();
      g_lastx = g_px[g_count - 1];
      g_lasty = g_py[g_count - 1];
      g_count = 0;
    }
  }
}

void gbyte2(FILE *fp, int16_t *word, int *restart) {
  if (g_next >= g_nwords || *restart == 1) {
    unsigned char rec[2 * kRecordWords];
    const size_t got = fp ? std::fread(rec, 1, sizeof rec, fp) : 0;
    // A short last record holds its whole words; a lone last byte is no word.
    g_nwords = static_cast<int>(got / 2);
    for (int i = 0; i < g_nwords; ++i) {
      g_words[i] = static_cast<uint16_t>((rec[2 * i] << 8) | rec[2 * i + 1]);
    }
    g_next = 0;
    *restart = 0;
  }
  if (g_next >= g_nwords) {
    std::printf(">>>> Unexpected end of CGM file!\n");
    std::fflush(stdout);
    if (g_end_hook) g_end_hook();
    std::exit(1);  // the reader cannot go on: a failure
  }
  *word = static_cast<int16_t>(g_words[g_next++]);
}

void qqcgmh(CgmEndHook hook) { g_end_hook = hook; }

void gbyt01(int16_t w, int *lo, int *hi) {
  const unsigned u = static_cast<uint16_t>(w);
  *lo = static_cast<int>(static_cast<int8_t>(u & 0xFF));
  *hi = static_cast<int>(static_cast<int8_t>((u >> 8) & 0xFF));
}

void gbyt03(int32_t c, int *r, int *g, int *b) {
  const uint32_t u = static_cast<uint32_t>(c);
  *r = static_cast<int>((u >> 16) & 0xFF);
  *g = static_cast<int>((u >> 8) & 0xFF);
  *b = static_cast<int>(u & 0xFF);
}
