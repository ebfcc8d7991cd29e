// Conversion of a plot file through the library, and the readers of the
// library's VORMIX, CGM and HPGL files.
//
// A file is read twice: pass 1 finds the page size in plot units (0.1 mm),
// then the library is set up for the device and opened, and pass 2 sends
// every line and colour change straight to the device dispatcher (xjdraw)
// and setclr, outside the polyline pipeline. Every segment is clipped to the
// page of pass 1 first, so that a hostile file cannot send points far off
// the page to a device; the files of the library lie on their page and pass
// unchanged.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "core/kernel.h"
#include "kordrv_nw.h"

namespace kordrv {
namespace {

// ---------------------------------------------------------------------------
// Clipping of the readers' segments to the page
// ---------------------------------------------------------------------------
class PageClip {
 public:
  // The page of w by h plot units, as page() gives it to the library: the
  // points from (0, 0) to (w - 1, h - 1).
  void set(int w, int h) {
    x1_ = w > 1 ? w - 1 : 0;
    y1_ = h > 1 ? h - 1 : 0;
    have_last_ = false;
    pen_valid_ = false;
  }
  void point(double x, double y, int pen) {
    x = snap(x, x1_);
    y = snap(y, y1_);
    if (pen != 2 || !have_last_) {
      if (inside(x, y)) {
        xjdraw(static_cast<float>(x), static_cast<float>(y), 3);
        pen_x_ = x;
        pen_y_ = y;
        pen_valid_ = true;
      } else {
        pen_valid_ = false;
      }
    } else {
      double ax = lx_, ay = ly_, bx = x, by = y;
      if (clip(ax, ay, bx, by)) {
        if (!pen_valid_ || pen_x_ != ax || pen_y_ != ay) {
          xjdraw(static_cast<float>(ax), static_cast<float>(ay), 3);
        }
        xjdraw(static_cast<float>(bx), static_cast<float>(by), 2);
        pen_x_ = bx;
        pen_y_ = by;
        pen_valid_ = true;
      } else {
        pen_valid_ = false;
      }
    }
    lx_ = x;
    ly_ = y;
    have_last_ = true;
  }

 private:
  // The readers' files store the page a little coarser than the points
  // (VORMIX keeps the page to a millimetre, 10 plot units, and the points as
  // fractions of its longer side; CGM and HPGL add 1.5 to the extent), so a
  // point on the page's edge can come back up to half a millimetre beyond
  // it: such points are put on the edge.
  static constexpr double kSnap = 6.0;
  static double snap(double v, double hi) {
    if (v < 0.0 && v >= -kSnap) return 0.0;
    if (v > hi && v <= hi + kSnap) return hi;
    return v;
  }
  bool inside(double x, double y) const { return x >= 0.0 && x <= x1_ && y >= 0.0 && y <= y1_; }
  // Liang-Barsky: cuts the segment to the page; false when nothing is left.
  bool clip(double &ax, double &ay, double &bx, double &by) const {
    if (inside(ax, ay) && inside(bx, by)) return true;
    const double dx = bx - ax, dy = by - ay;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax, x1_ - ax, ay, y1_ - ay};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0.0) {
        if (q[i] < 0.0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0.0) {
        if (t > t1) return false;
        if (t > t0) t0 = t;
      } else {
        if (t < t0) return false;
        if (t < t1) t1 = t;
      }
    }
    const double nax = ax + t0 * dx, nay = ay + t0 * dy;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = nax;
    ay = nay;
    return true;
  }
  double x1_ = 0.0, y1_ = 0.0;  // the largest page coordinates
  double lx_ = 0.0, ly_ = 0.0;  // last point of the file
  bool have_last_ = false;
  double pen_x_ = 0.0, pen_y_ = 0.0;  // where the device's pen is
  bool pen_valid_ = false;
};

PageClip g_clip;

// Page size of pass 1: the extent plus 1.5, truncated; an extent that no
// page can hold gives -1.
int page_side(double extent) {
  const double v = extent + 1.5;
  return v <= kMaxPage ? static_cast<int>(v) : -1;
}

// A colour number of a file, kept in the range of int for setclr.
int colour_arg(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// ---------------------------------------------------------------------------
// VORMIX
// ---------------------------------------------------------------------------
// Page of the VORMIX header in plot units (W, H); false when the line holds
// no usable page.
bool vormix_page(const char *p, size_t n, double &w, double &h) {
  vormix_header(p, n, w, h);
  w *= 100.0;
  h *= 100.0;
  return std::isfinite(w) && std::isfinite(h) && w > 0.0 && h > 0.0 && w <= kMaxPage &&
         h <= kMaxPage;
}

// ---------------------------------------------------------------------------
// HPGL
// ---------------------------------------------------------------------------
// The extent of the drawn points of pass 1, kept for pass 2.
double g_hp_xres = 0.0, g_hp_yres = 0.0;
// The largest polyline point of a CGM file, kept for pass 2.
double g_cgm_xres = 0.0, g_cgm_yres = 0.0;

}  // namespace

void clip_page(int w, int h) { g_clip.set(w, h); }
void clip_point(double x, double y, int pen) { g_clip.point(x, y, pen); }

int gks001(std::FILE *fp, int *w, int *h, int pass) {
  LineReader in(fp);
  const char *p;
  size_t n;
  double pw, ph;
  if (!in.next(p, n, 81) || !vormix_page(p, n, pw, ph)) {
    std::printf(" <<<< READ-Error in VORMIX file!\n");
    return 1;
  }
  if (pass == 1) {
    *w = static_cast<int>(pw + 0.5);
    *h = static_cast<int>(ph + 0.5);
    return 0;
  }
  const double m = pw > ph ? pw : ph;
  g_clip.set(static_cast<int>(pw + 0.5), static_cast<int>(ph + 0.5));
  return vormix_body(
      in,
      [&](double a, double b, int pen) {
        g_clip.point(a * m, ph - b * m, pen);
        return true;
      },
      [&](int64_t c, int64_t) {
        setclr(colour_arg(c));
        return true;
      });
}

int cgm001(std::FILE *fp, int *w, int *h, int pass) {
  if (pass == 1) {
    g_cgm_xres = 0.0;
    g_cgm_yres = 0.0;
  } else {
    g_clip.set(page_side(g_cgm_xres), page_side(g_cgm_yres));
  }
  cgm_elements(fp, [&](int cls, int id, long len, auto next) -> long {
    if (cls == 4 && id == 1) {  // POLYLINE
      const long points = len / 4;
      for (long i = 0; i < points; ++i) {
        const double x = (static_cast<int16_t>(next()) + 32767) / 2.0;
        const double y = (static_cast<int16_t>(next()) + 32767) / 2.0;
        if (pass == 1) {
          if (x > g_cgm_xres) g_cgm_xres = x;
          if (y > g_cgm_yres) g_cgm_yres = y;
        } else {
          g_clip.point(x, g_cgm_yres - y, i == 0 ? 3 : 2);
        }
      }
      return 2 * points;
    }
    if (cls == 5 && id == 4 && len > 0) {  // LINE COLOUR
      const int colour = next() >> 8;
      if (pass == 2) setclr(colour);
      return 1;
    }
    return 0;
  });
  if (pass == 1) {
    *w = page_side(g_cgm_xres);
    *h = page_side(g_cgm_yres);
  }
  return 0;
}

int hpg001(std::FILE *fp, int *w, int *h, int pass) {
  if (pass == 1) {
    g_hp_xres = 0.0;
    g_hp_yres = 0.0;
  } else {
    g_clip.set(page_side(g_hp_xres), page_side(g_hp_yres));
  }
  hpgl_instructions(fp, [&](char c1, char c2, int64_t v1, int64_t v2) {
    if (c1 == 'P' && (c2 == 'D' || c2 == 'U')) {
      const double x = static_cast<double>(v1) / 4.0, y = static_cast<double>(v2) / 4.0;
      if (pass == 1) {
        if (x > g_hp_xres) g_hp_xres = x;
        if (y > g_hp_yres) g_hp_yres = y;
      } else {
        g_clip.point(x, g_hp_yres - y, c2 == 'D' ? 2 : 3);
      }
    } else if (c1 == 'S' && c2 == 'P') {
      if (pass == 2) setclr(colour_arg(v1));
    } else {
      std::printf(" <<<< Unknown command %c%c in HPGL file!\n", c1, c2);
    }
  });
  if (pass == 1) {
    *w = page_side(g_hp_xres);
    *h = page_side(g_hp_yres);
  }
  return 0;
}

int drvfil(Driver &d) {
  Reader reader = psc001;
  switch (d.ifil) {
    case kVormix:
      reader = gks001;
      break;
    case kCgm:
      reader = cgm001;
      break;
    case kHpgl:
      reader = hpg001;
      break;
    default:
      pscset(d);
      break;
  }
  const bool ps = d.ifil == kPostScript;
  const char *mode = d.ifil == kCgm ? "rb" : "r";
  std::FILE *fp = std::fopen(d.cfil.c_str(), mode);
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", d.cfil.c_str());
    return 1;
  }
  int w = 0, h = 0;
  // A file whose page cannot be found makes no output at all.
  const int r1 = reader(fp, &w, &h, 1);
  std::fclose(fp);
  if (r1 != 0) return 1;
  if (w < 0 || h < 0) {
    std::printf(" <<<< The page of %s is too large!\n", d.cfil.c_str());
    return 1;
  }
  const int dev = d.ndev;
  if (d.ipsimg != 0 && !image_ok(dev, d.nwidth, d.nheight)) return 1;
  if (d.ihwori == 1) hworig(d.nhwxor, d.nhwyor);
  if (d.ihwpag == 1) hwpage(d.nhwxpg, d.nhwypg);
  if (w >= 1 && h >= 1) page(w, h);  // else the library's default page
  metafl(d.ctype.c_str());
  setfil(d.cout.c_str());
  // A PostScript file brings its own scale and orientation.
  if (!ps) {
    sclfac(d.xsclfc);
    if (d.irotmd == 1) pagmod("port");
    if (d.irotmd == 2) pagmod("none");
    if (d.isclmd == 1) sclmod("full");
    if (d.irevsc == 1) scrmod("revers");
  }
  if (d.ipsimg != 0) {
    winsiz(d.nwidth, d.nheight);  // a window or raster of the image's size
    clrmod("full");
  }
  if (d.iwind == 1) winsiz(d.nwwind, d.nhwind);
  korlog("drv");
  if (d.ibacks == 1) x11mod("store");
  korini();

  if (d.ipsimg == 0) {
    if (dev <= 99 || dev == 501 || dev == 502 || dev > 600) {
      if (d.nclrtb == -1) {
        if (d.vlt.nentry <= 8) setvlt("small");
        for (int i = 0; i < d.vlt.nentry; ++i) {
          setind(i, d.vlt.xred[i], d.vlt.xgreen[i], d.vlt.xblue[i]);
        }
        if (dev > 74 && is_window(dev)) shwvlt();
      } else if (!ps || d.iclrtb == 1) {
        // RAIN is the library's default table and is never set.
        if (d.nclrtb != 1) setvlt(d.cvlt.c_str());
        if (d.nclrtb == 0 && ps) {
          setind(0, 1.0f, 1.0f, 1.0f);  // white paper, black lines
          setind(1, 0.0f, 0.0f, 0.0f);
        }
      }
    } else if (ps && d.iclrtb == 1 && d.nclrtb >= 0) {
      setvlt(d.cvlt.c_str());
    }
  }
  if (ps) complx();  // re-drawn characters use the complex stroke font

  fp = std::fopen(d.cfil.c_str(), mode);
  int r2 = 1;
  if (!fp) {
    std::printf(" <<<< %s doesn't exist!\n", d.cfil.c_str());
  } else {
    r2 = reader(fp, &w, &h, 2);
    std::fclose(fp);
  }
  unit(0);
  korfin();
  const char *name = "";
  const int complete = qqgout(&name);
  if (*name) d.cout = name;
  if (!complete) {
    std::printf(" <<<< The output file %s could not be written completely!\n", name);
    return 1;
  }
  if (r2 != 0) {
    if (*name) std::printf(" <<<< The output file %s holds the plot only in part!\n", name);
    return 1;
  }
  return 0;
}

}  // namespace kordrv
