// Map axis systems and curves in geographic coordinates.
//
// grafmp opens a map axis system: longitude on the x axis, latitude on the
// y axis (degrees), drawn through the projection chosen with projct. It
// checks the limits for the projection family, sets the map scale, centre
// and standard parallels (setxyp), draws the four map axes with ticks and
// labels where meridians and parallels cut the axis lines, or a circular
// frame for global azimuthal maps. curvmp, movemp and drawmp draw curves in
// geographic coordinates, subdivided into steps of about one degree before
// projection, and clipped at the clip angle on azimuthal maps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "axes/axis.h"
#include "core/blocks.h"
#include "core/kernel.h"
#include "axes/map.h"
#include "text/text.h"

namespace {

// Bound of every tick, label and subdivision loop.
const int kMaxSteps = 100000;

// Label buffers: as large as every label text.
const int kLabelBuf = kLabelBufSize;

// Number of steps along a meridian or parallel in the cut-point search.
bool in_range(float v, float lo, float hi) { return lo <= v && v <= hi; }

// Beyond the clip angle of an azimuthal map (never when clipping is off).
bool beyond_clip(float xlon, float ylat) {
  if (!is_azimuthal(g_ivray.iprojc) || g_ivray.iazclp == 1) return false;
  float a = xlon, c = ylat;
  azipxy(&a, &c);
  return !(c <= aziang());
}

// Plot point of an azimuth and an angular distance.
void azi_point(float alpha, float c, float *x, float *y) {
  const double r = static_cast<double>(aziprj(c)) * g_xvray.yscfac;
  *x = static_cast<float>(g_xvray.xscoff + r * std::cos(alpha));
  *y = static_cast<float>(g_xvray.yscoff - r * std::sin(alpha));
}

// The index range -i0 .. i1 of the steps d from org within a .. e, or false
// when it cannot be counted.
bool step_range(float a, float e, float org, double d, int *i0, int *i1) {
  const double q0 = (static_cast<double>(org) - a) / d + 1e-4;
  const double q1 = (static_cast<double>(e) - org) / d + 1e-4;
  if (!std::isfinite(q0) || !std::isfinite(q1)) return false;
  *i0 = static_cast<int>(std::trunc(std::clamp(q0, -1.0 * kMaxSteps, 1.0 * kMaxSteps)));
  *i1 = static_cast<int>(std::trunc(std::clamp(q1, -1.0 * kMaxSteps, 1.0 * kMaxSteps)));
  return true;
}

// Position along the axis of the meridian (x axis) or parallel (y axis)
// with value v: linear on plain longitude/latitude maps, else the cut point.
bool axis_position(float v, float a, float fx, int nx, int ny, int iax, int *p) {
  if (g_ivray.iprojc == 0) {
    const double off = (static_cast<double>(v) - a) * fx;
    *p = iax == 1 ? trunc_int(std::trunc(nx + 0.5 + off)) : trunc_int(std::trunc(ny + 0.5 - off));
    return true;
  }
  return iax == 1 ? xcutmp(v, ny, p) != 0 : ycutmp(v, nx, p) != 0;
}

void set_colour(int c) {
  if (c != -1) setclr(c);
}

}  // namespace

// ---------------------------------------------------------------------------
// The map axis system
// ---------------------------------------------------------------------------

int errmap(float xa, float xe, float ya, float ye) {
  if (xe <= xa || ye <= ya) {
    warnin(52);
    return 1;
  }
  bool ok = std::isfinite(xa) && std::isfinite(xe) && std::isfinite(ya) && std::isfinite(ye);
  const int code = g_ivray.iprojc;
  auto lon = [&](float lim) { return in_range(xa, -lim, lim) && in_range(xe, -lim, lim); };
  auto lat = [&](float lim) { return in_range(ya, -lim, lim) && in_range(ye, -lim, lim); };
  if (!ok) {
  } else if (code == 0) {
    ok = lon(540.1f) && lat(180.1f);
  } else if (code == 1) {
    ok = lon(540.1f) && lat(85.1f);
  } else if (is_cylindrical(code)) {
    ok = lon(540.1f) && lat(90.1f);
  } else if (is_elliptical(code)) {
    ok = lon(180.1f) && lat(90.1f);
  } else if (is_conic(code)) {
    ok = lon(180.1f) && lat(90.1f) && !(ya < -0.1f && ye > 0.1f);
  } else if (is_azimuthal(code) && !(ye - ya > 90)) {
    ok = lon(180.1f) && xe - xa <= 180.1f && in_range((ya + ye) / 2, -90.1f, 90.1f);
  }
  if (!ok) {
    warnin(2);
    return 1;
  }
  return 0;
}

void setxyp(float xa, float xe, float ya, float ye, float xorg, float xstp, float yorg,
            float ystp) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  const int code = iv.iprojc;
  iv.imapgl = 0;
  sxyscl(xa, xe, xorg, xstp, ya, ye, yorg, ystp);
  if (code == 0) return;  // the linear axis system in degrees
  if (is_elliptical(code)) iv.imapgl = 1;
  xv.xscoff += static_cast<float>(iv.naxlen[1]) / 2.0f;
  if (code > 9) xv.yscoff -= static_cast<float>(iv.naxlen[2]) / 2.0f;
  if (is_azimuthal(code)) {
    if (ye - ya > 90) {
      // A global map: circular frame and clipping, the centre set before.
      const int m = std::min(iv.naxlen[1], iv.naxlen[2]);
      xv.xclpcx = xv.xscoff + static_cast<float>(iv.nxorig);
      xv.yclpcy = xv.yscoff + static_cast<float>(iv.nyorig);
      xv.xclprd = static_cast<float>(m) / 2.0f + static_cast<float>(iv.nclpbr);
      iv.imapgl = 1;
      const double z = xv.xazang;
      double dia = z;  // full projected diameter at the clip angle
      switch (code) {
        case 30:
          dia = 2 * std::tan(std::min(85.0 * xv.xdegrd, z));
          break;
        case 31:
          dia = 2 * std::sin(z);
          break;
        case 32:
          dia = 4 * std::tan(z / 2);
          break;
        case 33:
          dia = 2 * z;
          break;
        case 34:
          dia = 4 * std::sin(z / 2);
          break;
        default:
          break;
      }
      xv.yscfac = static_cast<float>((m - 1) / dia);
      return;
    }
    xv.ymapcn = (ya + ye) / 2;
    xv.xmapcn = (xa + xe) / 2;
  }
  if (is_conic(code)) {
    if (iv.iparst != -1) {
      xv.xpar1 = ya + (ye - ya) * 0.25f;
      xv.xpar2 = ya + (ye - ya) * 0.75f;
    }
    iv.iparst = 0;
    iv.isouth = (ya + ye) / 2 < 0 ? 1 : 0;
    xv.xpar1 = poldis(xv.xpar1) * xv.xdegrd;
    xv.xpar2 = poldis(xv.xpar2) * xv.xdegrd;
  }
  // Measure along the centre meridian: longitude 0 in projection
  // coordinates for the families that take a difference from the centre,
  // the geographic centre longitude for azimuthal maps.
  const float xc = is_azimuthal(code) ? (xa + xe) / 2 : 0.0f;
  float x1 = xc, y1 = ya, x2 = xc, y2 = ye;
  pktprj(&x1, &y1);
  pktprj(&x2, &y2);
  const float span = static_cast<float>(iv.naxlen[2] - 1);
  if (is_conic(code)) {
    xv.yscfac = span / std::fabs(y2 - y1);
    xv.xconcn = (y1 + y2) / 2;
  } else if (is_azimuthal(code)) {
    xv.yscfac = span / (std::fabs(y1) + std::fabs(y2));
  } else {
    xv.yscfac = span / (y2 - y1);
  }
  if (is_cylindrical(code)) xv.yscoff += y1 * xv.yscfac;
}

void grafmp(float xa, float xe, float xorg, float xstp, float ya, float ye, float yorg,
            float ystp) {
  if (jqqlev(1, 1, "grafmp") != 0) return;
  Ivray &iv = g_ivray;
  gscale(&xa, &xe, &xorg, &xstp, 1);
  gscale(&ya, &ye, &yorg, &ystp, 2);
  if (errmap(xa, xe, ya, ye) != 0) return;
  const int rx = erraxs(xa, xe, xorg, xstp, 2, 1 - iv.nxorig, 1 - iv.nyorig);
  const int ry = erraxs(ya, ye, yorg, ystp, 2, 1 - iv.nxorig, 1 - iv.nyorig);
  if (rx != 0 || ry != 0) return;
  iv.nlevel = 2;
  setxyp(xa, xe, ya, ye, xorg, xstp, yorg, ystp);
  const int nogrf = iv.inogrf;
  if (iv.imapgl != 0) iv.inogrf = 1;
  if (iv.icentr == 1 && iv.ipl3d != 1) {
    newori();
    iv.icentr = 2;
  }
  setclp();
  if (iv.inogrf == 0) {
    sgrafp(1, 0);
    xaxmap(xa, xe, xorg, xstp, g_titles.cxname, 0, iv.nyaxis);
    sgrafp(1, 1);
    sgrafp(4, 0);
    yaxmap(ya, ye, yorg, ystp, g_titles.cyname, 1, iv.nxaxis);
    sgrafp(4, 1);
    if (iv.itwoax == 0) {
      sgrafp(3, 0);
      xaxmap(xa, xe, xorg, xstp, g_titles.cxname, 1, iv.nyaxis - iv.naxlen[2] + 1);
      sgrafp(3, 1);
      sgrafp(2, 0);
      yaxmap(ya, ye, yorg, ystp, g_titles.cyname, 0, iv.nxaxis + iv.naxlen[1] - 1);
      sgrafp(2, 1);
    }
    if (iv.nframe != 0) {
      dframe(iv.nxaxis, iv.nyaxis - iv.naxlen[2] + 1, iv.naxlen[1], iv.naxlen[2], iv.nframe, 0.0f);
    }
  }
  if (iv.imapgl != 0) {
    frammp();
    iv.inogrf = nogrf;
  }
}

void frammp() {
  Ivray &iv = g_ivray;
  if (!is_azimuthal(iv.iprojc)) return;
  const int cx = nintqq(g_xvray.xscoff), cy = nintqq(g_xvray.yscoff);
  const int r = std::min(iv.naxlen[1], iv.naxlen[2]) / 2;
  const int shd = iv.ishtyp;
  iv.ishtyp = 0;
  const int64_t nf = iv.nframe;
  const int64_t count = nf < 0 ? -nf : nf;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t ri = nf < 0 ? r - i : r + i;
    if (ri < 0 || ri > INT32_MAX) break;  // no circle of negative radius
    elpsln(cx, cy, static_cast<int>(ri), static_cast<int>(ri), 0.0f, 360.0f, 0.0f, 1, 0);
  }
  iv.ishtyp = shd;
}

// ---------------------------------------------------------------------------
// Map axes
// ---------------------------------------------------------------------------

void xaxmap(float xa, float xe, float xorg, float xstp, const char *name, int side, int ny) {
  daxmap(xa, xe, xorg, xstp, g_ivray.naxlen[1], name, side, g_ivray.nxaxis, ny, 1);
}

void yaxmap(float ya, float ye, float yorg, float ystp, const char *name, int side, int nx) {
  daxmap(ya, ye, yorg, ystp, g_ivray.naxlen[2], name, side, nx, g_ivray.nyaxis, 2);
}

void daxmap(float a, float e, float org, float step, int len, const char *name, int side, int nx,
            int ny, int iax) {
  Ivray &iv = g_ivray;
  const int *clr = &g_control.iaxclr[iax == 1 ? 0 : 4];  // line, ticks, labels, name
  const int c0 = iv.icurcl;
  settic(side, iv.itcpos[iax]);
  if (iv.iaxlin[iax] != 0 && iv.imapgl == 0) {
    set_colour(clr[1]);
    if (iax == 1) {
      lineqq(nx, ny, nx + len - 1, ny);
    } else {
      lineqq(nx, ny, nx, ny - len + 1);
    }
    setclr(c0);
  }
  set_colour(clr[2]);
  mrkxmp(a, e, org, step, len, iv.ntkmin, iv.ntkmaj, iv.nticks[iax], nx, ny, iv.itcpos[iax], iax);
  setclr(c0);
  set_colour(clr[3]);
  const int w = labxmp(a, e, org, step, len, side, nx, ny, iax);
  setclr(c0);
  set_colour(clr[4]);
  namex(name, len, side, nx, ny, w, iax);
  setclr(c0);
  settic(0, 0);
}

void mrkxmp(float a, float e, float org, float step, int len, int ntkmin, int ntkmaj, int nticks,
            int nx, int ny, int itcpos, int iax) {
  if (nticks <= 0) return;
  const double d = static_cast<double>(step) / nticks;
  const float fx = static_cast<float>((len - 1) / (static_cast<double>(e) - a));
  int i0 = 0, i1 = 0;
  if (!std::isfinite(fx) || !step_range(a, e, org, d, &i0, &i1)) return;
  // On a projected map each tick searches its cut point along a whole
  // meridian or parallel. More ticks than the axis has plot units cannot
  // be told apart: such an axis gets none, which bounds the search.
  if (g_ivray.iprojc != 0 && static_cast<long long>(i0) + i1 > std::max(len, 1)) return;
  const int p = iax == 1 ? ny : nx;
  const int pm = itcpos == 2 ? p - ntkmin / 2 : p;
  const int pM = itcpos == 2 ? p - ntkmaj / 2 : p;
  for (int k = -i0; k <= i1; ++k) {
    const float v = static_cast<float>(org + k * d);
    int pos = 0;
    if (g_ivray.iprojc == 0) {
      const double off = (static_cast<double>(org) - a) * fx + fx * k * d;
      pos =
          iax == 1 ? trunc_int(std::trunc(nx + 0.5 + off)) : trunc_int(std::trunc(ny + 0.5 - off));
    } else if (!axis_position(v, a, fx, nx, ny, iax, &pos)) {
      continue;  // this meridian or parallel does not cut the axis
    }
    const bool major = k % nticks == 0;
    const int s = major ? pM : pm;
    const int l = major ? ntkmaj : ntkmin;
    if (iax == 1) {
      lineqq(pos, s, pos, s + l);
    } else {
      lineqq(s, pos, s + l, pos);
    }
  }
}

int labxmp(float a, float e, float org, float step, int len, int side, int nx, int ny, int iax) {
  Ivray &iv = g_ivray;
  const int t = iv.ilabtp[iax];
  if (t == 0) return 0;
  const int h = iv.nchhgt;
  int jus = iv.ilbvjs[iax];
  const int txctl = iv.itxctl;
  if (t == 12) {
    if (jus == 0) jus = 1;
    if (iv.ilbjus == 1) jus = 2;
  }
  if (iv.ilbknd[iax] == 2 || t == 2) iv.itxctl = 1;
  const int o = label_line(iax == 1 ? ny : nx, iax);
  const double q = (static_cast<double>(e) - org) / step + 1e-4;
  const float fx = static_cast<float>((len - 1) / (static_cast<double>(e) - a));
  // More label steps than kMaxSteps come only from limits that no axis
  // check stops; such an axis gets no labels, as a linear axis does. On a
  // projected map, where each label searches its cut point along a whole
  // meridian or parallel, so does an axis with more labels than plot units
  // (they could not be told apart).
  const bool crowded = iv.iprojc != 0 && q > std::max(len, 1);
  if (!std::isfinite(q) || !std::isfinite(fx) || q > kMaxSteps || crowded) {
    iv.itxctl = txctl;
    return 0;
  }
  int n = static_cast<int>(std::trunc(std::clamp(q, -1.0 * kMaxSteps, 1.0 * kMaxSteps)));
  if (iv.ilbpos[iax] == 1) n -= 1;
  int first = 0, last = 0, jstep = 1;
  endpar(n, iv.iaxend[iax], &first, &last, &jstep);
  if (jstep <= 0) jstep = last - first + 1;  // a single label position
  // Angle, extent, fixed coordinate and clamp size per axis and orientation.
  const bool vertical = iv.ilbori[iax] != 0;
  int angle = 0, w_ext = h, fixed = 0;
  if (iax == 1) {
    if (vertical) {
      angle = 90;
      w_ext = maxnuy(e, org, step, 1);
    } else {
      fixed = side == 0 ? o : o - h;
    }
  } else {
    if (vertical) {
      angle = 90;
      if (side == 1) {
        fixed = o - h;
      } else if (iv.ivrdir == 0) {
        fixed = o + h;
        angle = 270;
      } else {
        fixed = o;
      }
    } else {
      w_ext = maxnuy(e, org, step, 2);
    }
  }
  if (lbform(e, org, step, 0, iax, 1) != 0) iv.itxctl = 1;
  char buf[kLabelBuf];
  for (int j = first, count = 0; j <= last && count <= kMaxSteps; j += jstep, ++count) {
    const float v = static_cast<float>(org + static_cast<double>(step) * j);
    buf[0] = '\0';
    glabxy(v, j, 0, iax, buf);
    const float vp = iv.ilbpos[iax] == 1 ? v + step / 2 : v;
    int p = 0;
    if (!axis_position(vp, a, fx, nx, ny, iax, &p)) continue;
    // The sums are made in 64 bits: a label width saturated by a huge
    // character spacing, or a position at the end of the int range, does
    // not overflow; the label is then drawn at a clamped position.
    const long long w = nlmess(buf);
    long long x = 0, y = 0, b = h;
    if (iax == 1) {
      if (!vertical) {
        x = p - w / 2;
        y = fixed;
        b = w;
      } else {
        x = trunc_int(std::trunc(p - h / 2.0));
        if (side == 0) {
          y = (jus == 1 || jus == 3) ? 0LL + o + w_ext : o + w;
        } else {
          y = (jus == 1 || jus == 4) ? o : 0LL + o - w_ext + w;
        }
      }
    } else {
      if (!vertical) {
        y = trunc_int(std::trunc(p - h / 2.0));
        if (side == 0) {
          x = (jus == 1 || jus == 4) ? o : 0LL + o + w_ext - w;
        } else {
          x = (jus == 1 || jus == 3) ? 0LL + o - w_ext : o - w;
        }
      } else {
        x = fixed;
        y = p + w / 2;
        if (angle == 270) y -= w;
        b = w;
      }
    }
    if (iv.ilbpos[iax] == 2) {
      if (iax == 1) {
        x = std::max<long long>(x, nx);
        if (x + b > 0LL + nx + len) x = 0LL + nx + len - b;
      } else if (angle == 90) {
        y = std::min<long long>(y, ny);
        if (y - b < 0LL + ny - len) y = 0LL + ny - len + b;
      } else {
        if (y + b > ny) y = ny - b;
        y = std::max<long long>(y, 0LL + ny - len);
      }
    }
    dtext(buf, coord_sum(x), coord_sum(y), angle, h);
  }
  lbform(e, org, step, 0, iax, 0);
  iv.itxctl = txctl;
  return w_ext;
}

int xcutmp(float xlon, int ny, int *nx) {
  const Ivray &iv = g_ivray;
  if (is_cylindrical(iv.iprojc)) {
    float xp, yp;
    pos2pt(xlon, g_xvray.yscla, &xp, &yp);
    if (!std::isfinite(xp)) return 0;
    const int x = nintqq(xp);
    if (x < iv.nxaxis || x > iv.nxaxen) return 0;
    *nx = x;
    return 1;
  }
  bool have = false;
  float px = 0, py = 0;
  for (int lat = -90; lat <= 90; ++lat) {
    if (beyond_clip(xlon, static_cast<float>(lat))) {
      have = false;
      continue;
    }
    float x, y;
    pos2pt(xlon, static_cast<float>(lat), &x, &y);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      have = false;
      continue;
    }
    if (have && py >= ny && ny >= y) {
      const float xc = xcut(px, py, x, y, static_cast<float>(ny));
      if (!std::isfinite(xc)) return 0;
      const int ix = nintqq(xc);
      if (ix < iv.nxaxis || ix > iv.nxaxen) return 0;
      *nx = ix;
      return 1;
    }
    px = x;
    py = y;
    have = true;
  }
  return 0;
}

int ycutmp(float ylat, int nx, int *ny) {
  const Ivray &iv = g_ivray;
  if (is_cylindrical(iv.iprojc)) {
    float xp, yp;
    pos2pt(g_xvray.xscla, ylat, &xp, &yp);
    if (!std::isfinite(yp)) return 0;
    const int y = nintqq(yp);
    if (y < iv.nyaxen || y > iv.nyaxis) return 0;
    *ny = y;
    return 1;
  }
  bool have = false;
  float px = 0, py = 0;
  for (int lon = -180; lon <= 180; ++lon) {
    if (beyond_clip(static_cast<float>(lon), ylat)) {
      have = false;
      continue;
    }
    float x, y;
    pos2pt(static_cast<float>(lon), ylat, &x, &y);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      have = false;
      continue;
    }
    if (have && px <= nx && nx <= x) {
      const float yc = ycut(px, py, x, y, static_cast<float>(nx));
      if (!std::isfinite(yc)) return 0;
      const int iy = nintqq(yc);
      if (iy < iv.nyaxen || iy > iv.nyaxis) return 0;
      *ny = iy;
      return 1;
    }
    px = x;
    py = y;
    have = true;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Curves and lines in geographic coordinates
// ---------------------------------------------------------------------------

void movemp(float xlon, float ylat) {
  g_xvray.xmplst = xlon;
  g_xvray.ymplst = ylat;
  float xp, yp;
  pos2pt(xlon, ylat, &xp, &yp);
  strtqq(xp, yp);
}

void drawmp(float xlon, float ylat) {
  const Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  if (iv.iprojc == 0 || iv.imapin == 0) {
    pjdraw(xlon, ylat);
    return;
  }
  if (iv.imapin != 1) return;
  const double x0 = xv.xmplst, y0 = xv.ymplst;
  const double d = std::hypot(x0 - xlon, y0 - ylat);
  const int m = std::isfinite(d) ? static_cast<int>(std::min(d, 1.0 * kMaxSteps)) : 0;
  if (m == 0) {
    pjdraw(xlon, ylat);
    return;
  }
  const double dx = (xlon - x0) / m, dy = (ylat - y0) / m;
  for (int i = 1; i <= m; ++i) {
    pjdraw(static_cast<float>(x0 + i * dx), static_cast<float>(y0 + i * dy));
  }
  xv.xmplst = xlon;
  xv.ymplst = ylat;
  pjdraw(xlon, ylat);
}

void pjdraw(float xlon, float ylat) {
  Xvray &xv = g_xvray;
  if (!is_azimuthal(g_ivray.iprojc)) {
    float xp, yp;
    pos2pt(xlon, ylat, &xp, &yp);
    connqq(xp, yp);
    return;
  }
  float a1 = xv.xmplst, c1 = xv.ymplst, a2 = xlon, c2 = ylat;
  xv.xmplst = xlon;
  xv.ymplst = ylat;
  azipxy(&a1, &c1);
  azipxy(&a2, &c2);
  const int r = aziclp(&c1, &c2);
  if (r == -1) return;
  float x, y;
  if (r == 1) {
    azi_point(a1, c1, &x, &y);
    strtqq(x, y);
  }
  azi_point(a2, c2, &x, &y);
  connqq(x, y);
}

void curvmp(float *xlon, float *ylat, int n) {
  Ivray &iv = g_ivray;
  iv.ishdcv = 0;
  if (jqqlev(2, 3, "curvmp") != 0) return;
  if (n <= 0) {
    warni1(2, n);
    return;
  }
  if (jqqlog(xlon, ylat, n) != 0) return;
  const int clr = iv.icurcl, ltyp = iv.ilntyp, crvsw = iv.icrvsw;
  const bool cycle = iv.ncycix >= 1 && iv.ncycix <= 30;
  if (cycle && (iv.icycmd == 1 || iv.icycmd == 3)) setclr(g_cycles.icyclr[iv.ncycix]);
  if (cycle && iv.icycmd >= 2) lintyp(g_cycles.icyltp[iv.ncycix]);
  jqqlev(2, 3, "curvmp");  // the routine name of the warnings below
  if (iv.ilegpd == 1) {
    slegnd(iv.ncurve);
    iv.ilegpd = 0;
  }
  chkscl(xlon, ylat, n);
  sclpax(0);
  iv.icrvsw = 0;
  if (iv.nmrkin != 0) {
    const int64_t every = iv.nmrkin < 0 ? -static_cast<int64_t>(iv.nmrkin) : iv.nmrkin;
    for (int64_t i = 0; i < n; i += every) {
      if (beyond_clip(xlon[i], ylat[i])) continue;
      float xp, yp;
      pos2pt(xlon[i], ylat[i], &xp, &yp);
      if (!std::isfinite(xp) || !std::isfinite(yp)) continue;
      dsymbl(iv.nsymbl, nintqq(xp), nintqq(yp));
    }
  }
  if (iv.nmrkin >= 0) {
    for (int k = 0; k < iv.nthkcv; ++k) {
      g_xvray.xoffln = static_cast<float>(k % 2 == 0 ? k / 2 : -(k / 2));
      inityp();
      if (iv.isplin != 0) warnin(14);
      movemp(xlon[0], ylat[0]);
      for (int i = 1; i < n; ++i) drawmp(xlon[i], ylat[i]);
    }
    g_xvray.xoffln = 0;
  }
  setclr(clr);
  lintyp(ltyp);
  iv.icrvsw = crvsw;
  // The counter restarts at 1, so the attributes change after every ncrvch
  // curves.
  if (iv.ncrvcn >= iv.ncrvch) {
    iv.ncrvcn = 1;
    chnatt();
  } else {
    iv.ncrvcn += 1;
  }
  sclpax(1);
}

// ---------------------------------------------------------------------------
// Circle outlines, curve-data checks and the next curve attributes
// ---------------------------------------------------------------------------

void elpsln(int nx, int ny, int rx, int ry, float a1, float a2, float rot, int nclose, int ifill) {
  (void)rot;
  (void)nclose;
  (void)ifill;
  // An outline from angle a1 to a2 (degrees, counter-clockwise as seen on
  // the page) in steps of at most one degree.
  const double span = static_cast<double>(a2) - a1;
  if (!std::isfinite(span) || span == 0) return;
  const int steps = static_cast<int>(std::min(std::ceil(std::fabs(span)), 3600.0));
  const double d = g_xvray.xdegrd;
  for (int i = 0; i <= steps; ++i) {
    const double t = (a1 + span * i / steps) * d;
    const float x = static_cast<float>(nx + rx * std::cos(t));
    const float y = static_cast<float>(ny - ry * std::sin(t));
    if (i == 0) {
      strtqq(x, y);
    } else {
      connqq(x, y);
    }
  }
  qqstrk();
}

int jqqlog(const float *xlon, const float *ylat, int n) {
  (void)n;
  return xlon == nullptr || ylat == nullptr ? 1 : 0;
}

void chkscl(const float *xlon, const float *ylat, int n) {
  (void)xlon;
  (void)ylat;
  (void)n;
}

void chnatt() {
  Ivray &iv = g_ivray;
  iv.ncycix = iv.ncycix >= 30 || iv.ncycix < 1 ? 1 : iv.ncycix + 1;
  if (iv.ncurve < INT32_MAX) iv.ncurve += 1;
  iv.ilegpd = 1;
}
