// Test helper: the pen stream that reaches xjdraw, recorded through the
// dispatcher's test seam, and the blocks set for plain drawing.
#pragma once

#include <vector>

#include "core/blocks.h"
#include "core/kernel.h"

// One point handed to xjdraw, with the colour current at that moment.
struct Pen {
  float x, y;
  int pen;
  int colour = 0;  // the current colour when the point was sent
};

inline std::vector<Pen> g_pens;

inline void record(float x, float y, int ipen) {
  g_pens.push_back({x, y, ipen, g_ivray.icurcl});
}

// A drawn segment: a draw and the point before it.
struct Stroke {
  float x1, y1, x2, y2;
};

// The segments of the recorded pen stream.
inline std::vector<Stroke> drawn() {
  std::vector<Stroke> out;
  for (size_t i = 1; i < g_pens.size(); ++i) {
    if (g_pens[i].pen == 2) out.push_back({g_pens[i - 1].x, g_pens[i - 1].y, g_pens[i].x, g_pens[i].y});
  }
  return out;
}

// The extent of a set of points; empty when x0 > x1.
struct Extent {
  float x0, y0, x1, y1;
  bool empty() const { return x0 > x1; }
};

inline Extent extent_of(const std::vector<Pen> &pens) {
  Extent b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const Pen &p : pens) {
    b.x0 = p.x < b.x0 ? p.x : b.x0;
    b.y0 = p.y < b.y0 ? p.y : b.y0;
    b.x1 = p.x > b.x1 ? p.x : b.x1;
    b.y1 = p.y > b.y1 ? p.y : b.y1;
  }
  return b;
}

// Level 1 on a device that draws nothing (code 701), the default page as
// clip window, no circle clipping, hidden lines, shield regions or
// automatic shielding, frames, thick lines, offsets, origin shift or
// transforms, an empty polyline buffer and the constants of the defaults;
// the pen stream is recorded from here on.
inline void plain_drawing() {
  jqqlev(0, 3, "setup");
  Ivray &iv = g_ivray;
  iv.nlevel = 1;
  iv.idevic = 701;
  iv.iunmsg = 6;
  iv.nxpage = 2969;
  iv.nypage = 2099;
  iv.nclpwn[1] = 0;
  iv.nclpwn[2] = 0;
  iv.nclpwn[3] = 2969;
  iv.nclpwn[4] = 2099;
  iv.iclpcr = iv.ihlmod = 0;
  iv.nshreg = iv.nshuse = iv.nshusr = iv.ishlow = 0;  // an empty shield store
  for (int i = 1; i <= 5; ++i) g_control.ishaut[i] = 0;
  iv.nframe = 0;
  iv.nlnwid = 1;
  iv.nxorig = iv.nyorig = 0;
  iv.imvpnd = iv.ipl3d = iv.ibtrf = 0;
  iv.iprojc = iv.imapgl = 0;
  iv.nplpts = 0;
  g_xvray.xoffln = 0.0f;
  g_xvray.xeps = 1.0e-35f;
  g_xvray.xdegrd = 0.0174532924f;
  g_xvray.xpi = 3.14159274f;
  g_pens.clear();
  qqxtap(record);
}
