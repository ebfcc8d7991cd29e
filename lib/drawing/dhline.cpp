// Hidden-line horizons: the floating-horizon test of the polyline pipeline.
//
// While hidden-line drawing is on (ihlmod = 1), the stroker hands every
// visible segment to dhline: pen 3 gives the start, pen 2 walks to the end
// point by point in plot units (Bresenham). For every column x of the page
// the horizons hold the largest and the smallest y drawn so far; a point is
// visible only above the largest or below the smallest. The visible runs
// leave through the shield-aware drawing routine qqbldr, so shield regions
// still apply. Pen 0 initialises the horizons, pen 999 releases them.
//
// The horizons are 32-bit values; an empty column holds a sentinel beyond
// any page. Coordinates are bounded before they become integers, so that a
// walk never runs longer than a few million steps, and points outside the
// columns of the page are hidden and never touch the horizons.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// Largest coordinate magnitude of a walk; also the widest page that gets
// horizons (8 MB of them).
constexpr int kCoordLimit = 1 << 20;

constexpr int32_t kNoLargest = INT32_MIN;   // empty column: nothing drawn yet
constexpr int32_t kNoSmallest = INT32_MAX;  // likewise for the smallest y

// One heap block: the largest y of the columns 0..capacity-1, then the
// smallest y of the same columns.
int32_t *g_store = nullptr;
int g_capacity = 0;  // columns the block holds
int g_columns = 0;   // columns in use: nxpage + 1 at the initialisation
int g_ready = 0;     // 1 = horizons initialised

// The current point of the walk.
int g_curx = 0;
int g_cury = 0;

// Rounds a coordinate (add 0.5, truncate), bounded to the walk's range. NaN
// is taken as a point far off the page.
int to_plot(float v) {
  if (!(v >= -static_cast<float>(kCoordLimit))) return -kCoordLimit;
  if (v > static_cast<float>(kCoordLimit)) return kCoordLimit;
  return static_cast<int>(v + 0.5f);
}

inline int32_t *largest() { return g_store; }
inline int32_t *smallest() { return g_store + g_capacity; }

void initialise() {
  const int32_t nx = g_ivray.nxpage;
  if (nx < 0 || nx >= kCoordLimit) {
    // No horizons for a page of this width.
    g_ready = 0;
    warnin(52);
    return;
  }
  const int cols = nx + 1;
  if (cols > g_capacity) {
    // A new block for a larger page (or the first one).
    std::free(g_store);
    g_store = nullptr;
    g_capacity = 0;
    g_ready = 0;
    void *p = std::malloc(2 * static_cast<size_t>(cols) * sizeof(int32_t));
    if (p == nullptr) {
      warnin(53);
      return;
    }
    g_store = static_cast<int32_t *>(p);
    g_capacity = cols;
  }
  g_columns = cols;
  int32_t *hi = largest();
  int32_t *lo = smallest();
  for (int i = 0; i < cols; ++i) {
    hi[i] = kNoLargest;
    lo[i] = kNoSmallest;
  }
  g_ready = 1;
}

void release() {
  std::free(g_store);
  g_store = nullptr;
  g_capacity = 0;
  g_columns = 0;
  g_ready = 0;
}

// Adds a point to the horizons of its column.
inline void merge(int x, int y) {
  if (x < 0 || x >= g_columns) return;
  int32_t &hi = largest()[x];
  int32_t &lo = smallest()[x];
  if (y > hi) hi = y;
  if (y < lo) lo = y;
}

// Visibility of a point against the horizons; *side is 2 beyond the
// largest y, 1 beyond the smallest (which wins when both hold).
inline bool visible(int x, int y, int *side) {
  if (x < 0 || x >= g_columns) return false;
  const int hor = g_ivray.ihlhor;
  const bool upper = y > largest()[x] && hor != 1;
  const bool lower = y < smallest()[x] && hor != 2;
  *side = lower ? 1 : 2;
  return upper || lower;
}

// The colour of a side: its own, or the current hidden-line colour for -1.
// Colours outside the table are not sent.
void side_colour(int side) {
  const Ivray &iv = g_ivray;
  int c = side == 2 ? iv.ihlupc : iv.ihllwc;
  if (c == -1) c = iv.ihlcur;
  if (c >= 0 && c <= 255) qqsclr(c);
}

// Walks from the current point to (tx, ty).
void walk(int tx, int ty) {
  Ivray &iv = g_ivray;
  const int upd = iv.ihlupd;
  const bool merging = upd != 0;
  const bool drawing = upd != 2;
  const bool colours = iv.ihlclr == 1;

  int x = g_curx, y = g_cury;
  const int dx = std::abs(tx - x), dy = std::abs(ty - y);
  const int sx = tx >= x ? 1 : -1, sy = ty >= y ? 1 : -1;
  const bool xmajor = dx >= dy;
  const int major = xmajor ? dx : dy;
  int err = xmajor ? 2 * dy - dx : 2 * dx - dy;

  // Where this walk has left the device pen: at the start until it draws or
  // moves.
  int penx = x, peny = y;
  bool shown = false;  // state: inside a visible run
  int side = 2;

  if (drawing) {
    shown = visible(x, y, &side);
    if (shown && colours && side != iv.ihlsid) {
      iv.ihlsid = side;
      side_colour(side);
    }
  }
  for (int k = 0; k < major; ++k) {
    int nx = x, ny = y;
    if (xmajor) {
      nx += sx;
      if (err >= 0) {
        ny += sy;
        err += 2 * (dy - dx);
      } else {
        err += 2 * dy;
      }
    } else {
      ny += sy;
      if (err >= 0) {
        nx += sx;
        err += 2 * (dx - dy);
      } else {
        err += 2 * dx;
      }
    }
    // A point joins the horizons when the walk leaves its column.
    if (merging && nx != x) merge(x, y);
    const int px = x, py = y;
    x = nx;
    y = ny;
    if (!drawing) continue;
    const bool v = visible(x, y, &side);
    if (v && colours && side != iv.ihlsid) {
      // The run so far keeps the colour of its side.
      if (shown && (penx != px || peny != py)) {
        qqbldr(static_cast<float>(px), static_cast<float>(py), 2);
        penx = px;
        peny = py;
      }
      iv.ihlsid = side;
      side_colour(side);
    }
    if (shown && !v) {
      qqbldr(static_cast<float>(px), static_cast<float>(py), 2);
      penx = px;
      peny = py;
      shown = false;
    } else if (!shown && v) {
      qqbldr(static_cast<float>(x), static_cast<float>(y), 3);
      penx = x;
      peny = y;
      shown = true;
    }
  }
  if (drawing) qqbldr(static_cast<float>(x), static_cast<float>(y), shown ? 2 : 3);
  g_curx = x;
  g_cury = y;
}

}  // namespace

void dhline(float x, float y, int pen) {
  switch (pen) {
    case 0:
      initialise();
      break;
    case 999:
      release();
      break;
    case 3:
      g_curx = to_plot(x);
      g_cury = to_plot(y);
      break;
    case 2:
      if (g_ready == 1) walk(to_plot(x), to_plot(y));
      break;
    default:
      break;
  }
}
