// Map projections.
//
// projct selects one of 22 projections by keyword. The four families turn
// a longitude difference from the map centre and a latitude (degrees) into
// projected units on the unit sphere: cylindrical (Mercator, equal-area),
// elliptical (Aitoff, Hammer, Winkel tripel, sinusoidal), conic (conformal,
// equal-area, equidistant, with one or two standard parallels) and
// azimuthal (gnomonic, orthographic, stereographic, equidistant, equal-area
// around a centre point, clipped at an angular distance). pos2pt scales
// the result into plot coordinates with the single map scale.
#include <algorithm>
#include <cmath>

#include "axes/axis.h"
#include "core/blocks.h"
#include "core/kernel.h"
#include "axes/map.h"

namespace {

// The keyword list, in two halves joined when a projection is selected.
const char kKeys1[] = "CYLI+MERC+EXAC+CORR+UTM +OBLI+EQUA+MOLL+AITO+HAMM+WINK+";
const char kKeys2[] = "SANS+ELLI+CONF+ALBE+POLY+CONI+GNOM+ORTH+STER+AZIM+LAMB";
const int kCodes[22] = {0,  1,  2,  3,  4,  5,  6,  10, 11, 12, 13,
                        14, 15, 20, 21, 22, 23, 30, 31, 32, 33, 34};

// Conic constants, computed when iparst is 0 and kept until it is reset.
double a1 = 0, b1 = 0, a2 = 0, b2 = 0, b3 = 0, a3 = 0, d0 = 0, d1 = 0;

double clamp1(double v) { return std::isnan(v) ? v : std::clamp(v, -1.0, 1.0); }

double deg() { return static_cast<double>(g_xvray.xdegrd); }

// Brings a longitude difference into (-180, 180].
double wrap180(double dx) {
  if (!std::isfinite(dx)) return dx;
  double r = std::fmod(dx, 360.0);  // (-360, 360)
  if (r > 180.0) r -= 360.0;
  if (r <= -180.0) r += 360.0;
  return r;
}

void conic_constants() {
  const double p1 = g_xvray.xpar1, p2 = g_xvray.xpar2;
  if (p1 == p2) {
    g_ivray.iparst = 1;
    a1 = std::cos(p1);
    b1 = std::tan(p1);
    a2 = std::cos(p1 / 2) * std::cos(p1 / 2);
    b2 = 2 / std::cos(p1 / 2);
    b3 = std::tan(p1) / std::pow(std::tan(p1 / 2), std::cos(p1));
  } else {
    g_ivray.iparst = 2;
    d0 = (p1 + p2) / 2;
    d1 = (p2 - p1) / 2;
    a1 = std::sin(d1) * std::cos(d0) / d1;
    b1 = std::tan(d0) * d1 / std::tan(d1);
    a2 = (std::cos(p1) + std::cos(p2)) / 2;
    const double s1 = std::sin(p1), s2 = std::sin(p2);
    b2 = 4 * s1 * s1 * s2 * s2 / (a2 * a2);
    a3 = (std::log10(std::sin(p2)) - std::log10(std::sin(p1))) /
         (std::log10(std::tan(p2 / 2)) - std::log10(std::tan(p1 / 2)));
    b3 = std::sin(p2) / (a3 * std::pow(std::tan(p2 / 2), a3));
  }
}

}  // namespace

void projct(const char *ckey) {
  if (jqqlev(1, 1, "projct") != 0) return;
  char list[sizeof kKeys1 + sizeof kKeys2];
  std::snprintf(list, sizeof list, "%s%s", kKeys1, kKeys2);
  const int i = jqqind(list, 22, ckey);
  if (i >= 1 && i <= 22) g_ivray.iprojc = kCodes[i - 1];
}

float poldis(float ylat) { return g_ivray.isouth != 0 ? 90.0f + ylat : 90.0f - ylat; }

void cylprj(float *x, float *y) {
  const double d = deg();
  const double xr = *x * d;
  double yv = *y;
  switch (g_ivray.iprojc) {
    case 1:  // Mercator
      if (yv == 90.0) yv = 89.99;
      if (yv == -90.0) yv = -89.99;
      yv = std::log(std::tan((yv / 2 + 45) * d));
      break;
    case 6:  // equal-area
      yv = std::sin(yv * d);
      break;
    default:  // no projection of its own: latitude stays in degrees
      break;
  }
  *x = static_cast<float>(xr);
  *y = static_cast<float>(yv);
}

void ellprj(float *x, float *y) {
  const int code = g_ivray.iprojc;
  const double d = deg();
  const double lam = *x * d, phi = *y * d;
  double xo = *x, yo = *y;  // codes without a formula: degrees
  if (code >= 11 && code <= 13) {
    const double dd = std::acos(clamp1(std::cos(lam / 2) * std::cos(phi)));
    double a = 0;
    if (dd != 0) a = std::acos(clamp1(std::sin(phi) / std::sin(dd)));
    if (*x < 0) a = -a;
    if (code == 11) {
      xo = 2 * dd * std::sin(a);
      yo = dd * std::cos(a);
    } else if (code == 12) {
      xo = 4 * std::sin(dd / 2) * std::sin(a);
      yo = 2 * std::sin(dd / 2) * std::cos(a);
    } else {
      xo = (0.7660444 * lam + 2 * dd * std::sin(a)) / 2;
      yo = (phi + dd * std::cos(a)) / 2;
    }
  } else if (code == 14) {
    yo = phi;
    xo = lam * std::cos(phi);
  }
  *x = static_cast<float>(xo);
  *y = static_cast<float>(yo);
}

void conprj(float *x, float *y) {
  const int code = g_ivray.iprojc;
  const double d = deg();
  if (g_ivray.iparst == 0) conic_constants();
  const bool one = g_ivray.iparst == 1;
  double theta = *x * d;
  double cdeg = poldis(*y);
  if (code == 22) {  // no cone: angle and polar distance unchanged
    *x = static_cast<float>(theta);
    *y = static_cast<float>(cdeg * d);
    return;
  }
  if (code == 20 && cdeg >= 180.0) cdeg = 179.99;  // the opposite pole lies at infinity
  const double c = cdeg * d;
  double n = 1, rho = c;
  if (code == 20) {
    n = one ? a1 : a3;
    rho = b3 * std::pow(std::tan(c / 2), n);
  } else if (code == 21) {
    n = a2;
    const double s = std::sin(c / 2);
    if (one) {
      rho = b2 * s;
    } else {
      // Equal-area radius: 4 sin^2(c/2) / n + 4 sin^2(p1/2) sin^2(p2/2) / n^2.
      const double h1 = std::sin(g_xvray.xpar1 / 2.0), h2 = std::sin(g_xvray.xpar2 / 2.0);
      const double r2 = 4 * s * s / n + 4 * h1 * h1 * h2 * h2 / (n * n);
      rho = std::sqrt(std::max(r2, 0.0));
    }
  } else if (code == 23) {
    n = a1;
    rho = one ? b1 + c - static_cast<double>(g_xvray.xpar1) : b1 + c - d0;
  }
  theta *= n;
  *x = static_cast<float>(theta);
  *y = static_cast<float>(rho);
}

void azipxy(float *x, float *y) {
  const double d = deg();
  const double xc = g_xvray.xmapcn, yc = g_xvray.ymapcn;
  const double xl = *x, yl = *y;
  double c, alpha;
  if (yc == 90.0) {
    c = (90 - yl) * d;
    alpha = (xl - 90 - xc) * d;
  } else if (yc == -90.0) {
    c = (90 + yl) * d;
    alpha = -(xl - 90 - xc) * d;
  } else {
    const double dx = wrap180(xl - xc);
    const double phi0 = yc * d, phi = yl * d, delta = std::fabs(dx) * d;
    c = std::acos(
        clamp1(std::cos(delta) * std::cos(phi) * std::cos(phi0) + std::sin(phi) * std::sin(phi0)));
    if (c == 0) {
      alpha = (xl - 90) * d;
    } else {
      const double sc = std::sin(c);
      double a = 0;  // the antipode has every azimuth; take north
      if (std::fabs(sc) > 1e-12) {
        a = std::acos(
            clamp1((std::sin(phi) - std::sin(phi0) * std::cos(c)) / (std::cos(phi0) * sc)));
      }
      if (dx > 0) a = -a;  // east of the centre meridian
      alpha = static_cast<double>(g_xvray.xpi) / 2 + a;
    }
  }
  *x = static_cast<float>(alpha);
  *y = static_cast<float>(c);
}

float aziprj(float c) {
  const double cv = c;
  switch (g_ivray.iprojc) {
    case 30:
      return static_cast<float>(std::tan(cv));
    case 31:
      return static_cast<float>(std::sin(cv));
    case 32:
      return static_cast<float>(2 * std::tan(cv / 2));
    case 33:
      return c;
    case 34:
      return static_cast<float>(2 * std::sin(cv / 2));
    default:
      return c;
  }
}

float aziang() {
  const float a = g_xvray.xazang;
  if (g_ivray.iprojc == 30) return std::min(a, 85.0f * g_xvray.xdegrd);
  return a;
}

int aziclp(float *c1, float *c2) {
  if (g_ivray.iazclp == 1) return 0;
  const float lim = aziang();
  const bool out1 = !(*c1 <= lim), out2 = !(*c2 <= lim);  // NaN counts as beyond
  if (!out1 && !out2) return 0;
  if (out1 && out2) return -1;
  if (out1) {
    *c1 = lim;
  } else {
    *c2 = lim;
  }
  return 1;
}

void pktprj(float *x, float *y) {
  const int code = g_ivray.iprojc;
  if (is_cylindrical(code)) {
    cylprj(x, y);
  } else if (is_elliptical(code)) {
    ellprj(x, y);
  } else if (is_conic(code)) {
    conprj(x, y);
  } else if (is_azimuthal(code)) {
    azipxy(x, y);
    *y = aziprj(*y);
  }
}

void pos2pt(float xlon, float ylat, float *xp, float *yp) {
  if (xp == nullptr || yp == nullptr) {
    warnul("pos2pt");
    return;
  }
  const int code = g_ivray.iprojc;
  const float xc = (g_xvray.xscla + g_xvray.xscle) / 2;
  const float s = g_xvray.yscfac;
  if (code == 0) {
    *xp = xposn(xlon);
    *yp = yposn(ylat);
  } else if (is_cylindrical(code) || is_elliptical(code)) {
    float x = xlon - xc, y = ylat;
    if (is_cylindrical(code)) {
      cylprj(&x, &y);
    } else {
      ellprj(&x, &y);
    }
    *xp = x * s + g_xvray.xscoff;
    *yp = g_xvray.yscoff - y * s;
  } else if (is_conic(code)) {
    float x = xlon - xc, y = ylat;
    if (x > 180) {
      x -= 360;
    } else if (x < -180) {
      x += 360;
    }
    conprj(&x, &y);
    const double th = x, rho = y;
    double xq = rho * std::sin(th);
    double yq = g_xvray.xconcn - rho * std::cos(th);
    if (g_ivray.isouth != 0) yq = -yq;
    *xp = static_cast<float>(xq * s + g_xvray.xscoff);
    *yp = static_cast<float>(g_xvray.yscoff - yq * s);
  } else if (is_azimuthal(code)) {
    float a = xlon, c = ylat;
    azipxy(&a, &c);
    const double r = static_cast<double>(aziprj(c)) * s;
    *xp = static_cast<float>(g_xvray.xscoff + r * std::cos(a));
    *yp = static_cast<float>(g_xvray.yscoff - r * std::sin(a));
  } else {
    *xp = xlon;
    *yp = ylat;
  }
}
