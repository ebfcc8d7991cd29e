// Marker symbols, frames and PostScript characters.
//
// dsymbl draws one of 22 marker symbols centred at a point, as strokes
// through the point buffer, and fills symbols 16..21 with the scan-line
// filler. dframe draws a frame of nested rectangles one plot unit apart,
// optionally turned about its corner. pschar writes one character of a
// PostScript hardware font as one call of the prolog's "c" procedure.
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// Points of the shapes in hundredths of the marker size, y downwards.
struct Pt {
  signed char x, y;
};

const Pt kSquare[] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}, {-50, -50}};
const Pt kOctagon[] = {{-20, -50}, {-50, -20}, {-50, 20}, {-20, 50}, {20, 50},
                       {50, 20},   {50, -20},  {20, -50}, {-20, -50}};
const Pt kTriUp[] = {{0, -50}, {50, 50}, {-50, 50}, {0, -50}};
const Pt kTriDown[] = {{-50, -50}, {0, 50}, {50, -50}, {-50, -50}};
const Pt kDiamond[] = {{0, -50}, {50, 0}, {0, 50}, {-50, 0}, {0, -50}};
const Pt kPlus1[] = {{-50, 0}, {50, 0}};
const Pt kPlus2[] = {{0, -50}, {0, 50}};
const Pt kCross1[] = {{-50, -50}, {50, 50}};
const Pt kCross2[] = {{50, -50}, {-50, 50}};
const Pt kCircle[] = {{49, -9},   {42, -27}, {27, -42}, {9, -49},  {-9, -49}, {-27, -42},
                      {-42, -27}, {-49, -9}, {-49, 9},  {-42, 27}, {-27, 42}, {-9, 49},
                      {9, 49},    {27, 42},  {42, 27},  {49, 9},   {49, -9}};

struct Stroke {
  const Pt *p;
  int n;
};

#define KORVAL_STROKE(a) \
  Stroke { a, static_cast<int>(sizeof(a) / sizeof(a[0])) }
const Stroke kSq = KORVAL_STROKE(kSquare);
const Stroke kOct = KORVAL_STROKE(kOctagon);
const Stroke kTu = KORVAL_STROKE(kTriUp);
const Stroke kTd = KORVAL_STROKE(kTriDown);
const Stroke kDia = KORVAL_STROKE(kDiamond);
const Stroke kP1 = KORVAL_STROKE(kPlus1);
const Stroke kP2 = KORVAL_STROKE(kPlus2);
const Stroke kC1 = KORVAL_STROKE(kCross1);
const Stroke kC2 = KORVAL_STROKE(kCross2);
const Stroke kCir = KORVAL_STROKE(kCircle);
#undef KORVAL_STROKE

// The strokes of each symbol in drawing order (at most four).
struct Symbol {
  Stroke s[4];
  int n;
};

const Symbol kSymbols[22] = {
    {{kSq}, 1},                 // 0 square
    {{kOct}, 1},                // 1 octagon
    {{kTu}, 1},                 // 2 triangle up
    {{kP1, kP2}, 2},            // 3 plus
    {{kC1, kC2}, 2},            // 4 cross
    {{kDia}, 1},                // 5 diamond
    {{kTd}, 1},                 // 6 triangle down
    {{kSq, kC1, kC2}, 3},       // 7 square, cross
    {{kP1, kP2, kC1, kC2}, 4},  // 8 plus, cross
    {{kDia, kP1, kP2}, 3},      // 9 diamond, plus
    {{kOct, kP1, kP2}, 3},      // 10 octagon, plus
    {{kTd, kTu}, 2},            // 11 triangle down, triangle up
    {{kSq, kP1, kP2}, 3},       // 12 square, plus
    {{kOct, kC1, kC2}, 3},      // 13 octagon, cross
    {{kSq, kTu}, 2},            // 14 square, triangle up
    {{kCir}, 1},                // 15 circle
    {{kSq}, 1},                 // 16 filled square
    {{kOct}, 1},                // 17 filled octagon
    {{kTu}, 1},                 // 18 filled triangle up
    {{kDia}, 1},                // 19 filled diamond
    {{kTd}, 1},                 // 20 filled triangle down
    {{kCir}, 1},                // 21 filled circle
};

constexpr int kMaxStroke = 17;

}  // namespace

void dsymbl(int nsym, int nx, int ny) {
  if (nsym < 0 || nsym > 21) return;
  const Ivray &iv = g_ivray;
  const float cx = static_cast<float>(nx) + static_cast<float>(iv.nxorig);
  const float cy = static_cast<float>(ny) + static_cast<float>(iv.nyorig);
  const float f = static_cast<float>(iv.nsymsz) / 100.0f;
  const float rot = g_xvray.xsymrt;
  float s = 0.0f, c = 1.0f;
  if (rot != 0.0f) {
    const float a = -rot * 3.1415927f / 180.0f;
    s = std::sin(a);
    c = std::cos(a);
  }
  const Symbol &sym = kSymbols[nsym];
  for (int k = 0; k < sym.n; ++k) {
    const Stroke &st = sym.s[k];
    float x[kMaxStroke] = {}, y[kMaxStroke] = {};
    for (int i = 0; i < st.n; ++i) {
      x[i] = static_cast<float>(st.p[i].x) * f;
      y[i] = static_cast<float>(st.p[i].y) * f;
    }
    if (rot != 0.0f) trfro2(x, y, st.n, s, c);
    for (int i = 0; i < st.n; ++i) {
      x[i] += cx;
      y[i] += cy;
    }
    xmove(x[0], y[0]);
    for (int i = 1; i < st.n; ++i) xdraw(x[i], y[i]);
    if (nsym >= 16) {
      // The closed outline without its repeated first point.
      short link[24], link2[8];
      float cut[4];
      gkwfa(st.n - 1, x, y, 0.75f, 24, link, 4, cut, 8, link2, xline);
    }
  }
  if (g_control.ishaut[2] != 0) {
    // A shield square 1.2 times the marker size on the marker: its corner
    // lies so that the square, turned about that corner by the marker's
    // rotation, is centred where the unturned square is.
    const double size = iv.nsymsz;
    int qx = trunc_int(nx - 0.6 * size);
    int qy = trunc_int(ny - 0.6 * size);
    const int side = trunc_int(1.2 * size);
    if (!std::isfinite(rot) || std::fabs(rot) >= 0.001f) {
      const double a = static_cast<double>(rot) * 3.1415927 / 180.0;
      const double sa = std::isfinite(a) ? std::sin(a) : 0.0;
      const double ca = std::isfinite(a) ? std::cos(a) : 1.0;
      // Offset of the centre from the corner, turned counter-clockwise on
      // the page.
      const double hx = static_cast<double>(nx) - qx, hy = static_cast<double>(ny) - qy;
      const double tx = ca * hx + sa * hy, ty = -sa * hx + ca * hy;
      qx = nintqq(static_cast<float>(nx - tx));
      qy = nintqq(static_cast<float>(ny - ty));
    }
    g_ivray.ishlow = 2;
    shlrct(qx, qy, side, side, rot);
    g_ivray.ishlow = 0;
  }
}

void dframe(int nx, int ny, int nw, int nh, int nframe, float angle) {
  const Ivray &iv = g_ivray;
  const float cx = static_cast<float>(nx) + static_cast<float>(iv.nxorig);
  const float cy = static_cast<float>(ny) + static_cast<float>(iv.nyorig);
  const bool turned = std::fabs(angle) > 0.001f;
  float s = 0.0f, c = 1.0f;
  if (turned) {
    const float a = angle * g_xvray.xdegrd;
    s = std::sin(a);
    c = std::cos(a);
  }
  const long long count = nframe < 0 ? -static_cast<long long>(nframe) : nframe;
  for (long long i = 0; i < count; ++i) {
    const float k = static_cast<float>(nframe > 0 ? i : -i);
    const float w = static_cast<float>(nw), h = static_cast<float>(nh);
    float x[5] = {-k, w + k - 1.0f, w + k - 1.0f, -k, -k};
    float y[5] = {-k, -k, h + k - 1.0f, h + k - 1.0f, -k};
    for (int j = 0; j < 5; ++j) {
      float px = x[j], py = y[j];
      if (turned) {
        px = c * x[j] + s * y[j];
        py = -s * x[j] + c * y[j];
      }
      if (j == 0) {
        xmove(cx + px, cy + py);
      } else {
        xdraw(cx + px, cy + py);
      }
    }
  }
}

void pschar(int ncode, float x, float y, float w) {
  // Only a PostScript plot has the prolog procedure; other files would be
  // corrupted by the command.
  if (!is_postscript(g_ivray.idevic)) return;
  const Ivray &iv = g_ivray;
  const Xvray &xv = g_xvray;
  const float v = xv.xvshft + xv.xbloff;
  const float X = x + (w / 2.0f) * xv.xcosan - v * xv.xsinan;
  const float Y = y - (w / 2.0f) * xv.xsinan - v * xv.xcosan;
  const float sc = xv.xscale;
  int px, py, ang;
  if (iv.nypage >= iv.nxpage || iv.ipgmod == 2) {
    px = trunc_int(static_cast<double>(X * sc) + 0.5);
    py = trunc_int(static_cast<double>((static_cast<float>(iv.nypage) - Y) * sc) + 0.5);
    ang = iv.nangle;
  } else {
    px = trunc_int(static_cast<double>(Y * sc) + 0.5);
    py = trunc_int(static_cast<double>(X * sc) + 0.5);
    // A quarter turn on; an angle so near the end of the int range that
    // the sum does not fit takes the same direction three quarters back.
    ang = iv.nangle <= INT_MAX - 90 ? iv.nangle + 90 : iv.nangle - 270;
  }
  // "%5d %5d %5d %5d c ", formatted without printf (a text page writes
  // this for every character).
  char buf[64];
  char *p = buf;
  const int v4[4] = {ncode, px, py, ang};
  for (int k = 0; k < 4; ++k) {
    p = put5d(p, v4[k]);
    *p++ = ' ';
  }
  *p++ = 'c';
  *p++ = ' ';
  qpsbuf(buf, static_cast<int>(p - buf));
}
