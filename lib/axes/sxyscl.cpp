// Scaling of the current axis system and the user-to-plot transform.
//
// sxyscl stores the limits, first labels and steps of both axes and derives
// the factor and offset of each axis; xposn/yposn and their rounded forms
// map one user value, trfrel maps arrays with clamping. gscale chooses
// limits, first label and step from the data limits stored for automatic
// scaling. setclp computes the clip box and clip circle that belong to the
// axis system, and sclpax narrows the pipeline's clip window to it around a
// curve.
#include <cmath>

#include "axes/axis.h"
#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// Clip window saved by the last sclpax(0); valid until the next restore.
int32_t g_saved_clip[5];
bool g_clip_saved = false;

// Results of the rounded transform stay within this range, so that sums with
// page coordinates cannot overflow an int.
constexpr double kPosnLimit = 1.0e9;
// Results of trfrel are clamped to this magnitude.
constexpr float kTrfLimit = 1.0e6f;
// Bound of the decade search of automatic scaling (float spans fewer).
constexpr int kDecadeLimit = 400;

int round_saturated(float v) {
  double r = static_cast<double>(v);
  if (std::isnan(r)) return static_cast<int>(kPosnLimit);
  r += 0.5;
  if (r >= kPosnLimit) return static_cast<int>(kPosnLimit);
  if (r <= -kPosnLimit) return static_cast<int>(-kPosnLimit);
  return static_cast<int>(r);  // truncation toward zero
}

float clamp_trf(float v) {
  if (std::isnan(v)) return kTrfLimit;
  if (v > kTrfLimit) return kTrfLimit;
  if (v < -kTrfLimit) return -kTrfLimit;
  return v;
}

// User value of one axis as the transform sees it: the exponent on a
// logarithmic axis. In the array form a nonpositive value takes the
// replacement exponent when that is asked for, else minus infinity (which
// the clamp turns into the far end of the axis).
float axis_value(float v, int iax, bool array_form) {
  if (g_ivray.ilogax[iax] == 0) return v;
  if (array_form && v <= 0.0f) {
    if (g_ivray.ineglg == 1) return g_xvray.xneglg;
    return -INFINITY;
  }
  return std::log10(v);
}

float xtrans(float xv) { return (xv - g_xvray.xscla) * g_xvray.xscfac + g_xvray.xscoff; }
float ytrans(float yv) { return g_xvray.yscoff - (yv - g_xvray.yscla) * g_xvray.yscfac; }

// User limits of one axis from its scaling (as values, smaller first).
void user_limits(float a, float e, int iax, float *umin, float *umax) {
  if (g_ivray.ilogax[iax] == 1) {
    if (g_scales.iautos[iax] != 0) {
      *umin = g_scales.xautmn[iax];
      *umax = g_scales.xautmx[iax];
    } else {
      *umin = std::pow(10.0f, a);
      *umax = std::pow(10.0f, e);
    }
  } else {
    *umin = a;
    *umax = e;
  }
  if (e < a) fswapq(umin, umax);
}

// Leading digit k (1..9) of range r and its decade n; false when the range
// has none (empty, reversed or not finite).
bool find_decade(double r, int *n_out, int *k_out) {
  if (!std::isfinite(r) || r <= 0.0) return false;
  int n = 0;
  for (int it = 0; it < kDecadeLimit; ++it) {
    const double k = std::trunc(r / std::pow(10.0, n));
    if (k > 9.0) {
      ++n;
    } else if (k <= 0.0) {
      --n;
    } else {
      *n_out = n;
      *k_out = static_cast<int>(k);
      return true;
    }
  }
  return false;
}

// Digits after a step was divided below its decade.
int divided_digits(int n) {
  if (n < 0) return -n + 1;
  if (n == 0) return 1;
  return -1;
}

// Step of linear or decade mode; sets the label digits of the axis.
double linear_step(double a, double e, int b, bool decade) {
  int n = 0, k = 0;
  if (!find_decade(e - a, &n, &k)) {
    // No leading digit: keep a plain step; the axis check judges the limits.
    g_ivray.ndigit[b] = -1;
    return 1.0;
  }
  const double p = std::pow(10.0f, static_cast<float>(n));
  double step = p;
  int d = n < 0 ? -n : -1;
  const int len = g_ivray.naxlen[b];
  const int lim = b == 1 ? 200 : 100;
  if (k >= 5) {
    if (len / k < lim) step = 2.0 * p;
  } else if (k == 1) {
    if (len / 2 >= lim) {
      step = len / 5 >= lim ? p / 5.0 : p / 2.0;
      d = divided_digits(n);
    }
  } else if ((k == 2 || k == 3) && !decade) {
    if (len / (2 * k) >= lim) {
      step = p / 2.0;
      d = divided_digits(n);
    }
  }
  g_ivray.ndigit[b] = d;
  return step;
}

// Step in seconds of time mode; sets the time label form.
double time_step(double a, double e) {
  const double s = std::trunc(e - a);
  if (s <= 119.0) {
    g_ivray.itimfm = 2;
    if (s <= 7.0) return 1.0;
    if (s <= 14.0) return 2.0;
    if (s <= 29.0) return 5.0;
    if (s <= 59.0) return 10.0;
    return 20.0;
  }
  g_ivray.itimfm = 0;
  const double m = std::trunc((e - a) / 60.0);
  double step;  // minutes
  if (m <= 7.0) {
    step = 1.0;
  } else if (m <= 14.0) {
    step = 2.0;
  } else if (m <= 29.0) {
    step = 5.0;
  } else if (m <= 59.0) {
    step = 10.0;
  } else if (m <= 119.0) {
    step = 15.0;
  } else if (m <= 239.0) {
    step = 30.0;
  } else {
    const double h = std::trunc(m / 60.0);
    int n = 0;
    double k = h;
    while (n < kDecadeLimit && k > 9.0) {
      ++n;
      k = std::trunc(h / std::pow(10.0, n));
    }
    step = 60.0 * std::pow(10.0, n);
    if (k == 1.0) {
      step /= 5.0;
    } else if (k == 2.0 || k == 3.0) {
      step /= 2.5;
    } else if (k > 7.0) {
      step *= 2.0;
    }
  }
  if (step > 300.0) step *= 1.2;
  return step * 60.0;
}

// Nearest integer, halves away from zero, in double.
double nint_d(double v) { return std::trunc(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace

void fswapq(float *a, float *b) {
  const float t = *a;
  *a = *b;
  *b = t;
}

void sxyscl(float xa, float xe, float xorg, float xstp, float ya, float ye, float yorg,
            float ystp) {
  Xvray &xv = g_xvray;
  const Ivray &iv = g_ivray;
  xv.xscla = xa;
  xv.xscle = xe;
  xv.xsclor = xorg;
  xv.xsclst = xstp;
  xv.xscfac = static_cast<float>(iv.naxlen[1] - 1) / (xe - xa);
  xv.xscoff = static_cast<float>(iv.nxaxis);
  user_limits(xa, xe, 1, &xv.xusmin, &xv.xusmax);

  xv.yscla = ya;
  xv.yscle = ye;
  xv.ysclor = yorg;
  xv.ysclst = ystp;
  xv.yscfac = static_cast<float>(iv.naxlen[2] - 1) / (ye - ya);
  xv.yscoff = static_cast<float>(iv.nyaxis);
  user_limits(ya, ye, 2, &xv.yusmin, &xv.yusmax);
}

float xposn(float x) { return xtrans(axis_value(x, 1, false)); }
float yposn(float y) { return ytrans(axis_value(y, 2, false)); }
int nxposn(float x) { return round_saturated(xposn(x)); }
int nyposn(float y) { return round_saturated(yposn(y)); }

void trfrel(float *x, float *y, int n) {
  // Arrays the caller did not give are refused, as by the other routines
  // that take arrays.
  if (n > 0 && (x == nullptr || y == nullptr)) {
    warnul("trfrel");
    return;
  }
  for (int i = 0; i < n; ++i) x[i] = clamp_trf(xtrans(axis_value(x[i], 1, true)));
  for (int i = 0; i < n; ++i) y[i] = clamp_trf(ytrans(axis_value(y[i], 2, true)));
}

void rlstrt(float x, float y) {
  trfrel(&x, &y, 1);
  strtqq(x, y);
}

void rlconn(float x, float y) {
  trfrel(&x, &y, 1);
  connqq(x, y);
}

void gscale(float *a, float *e, float *org, float *step, int iax) {
  if (iax < 1 || iax > 3) return;
  const int b = iax;
  if (g_scales.iautos[b] == 0) return;
  double da = g_scales.xautmn[b];
  double de = g_scales.xautmx[b];
  const bool logax = g_ivray.ilogax[b] == 1;
  if (logax) {
    g_ivray.ilglab[b] = 1;
    if (da > 0.0) {
      da = std::log10(da);
    } else {
      warnin(23);
      da = -1.0;
      g_scales.xautmn[b] = 0.1f;
    }
    if (de > 0.0) {
      de = std::log10(de);
    } else {
      warnin(24);
      g_scales.xautmx[b] = 1.0f;
      de = 0.0;
    }
  }
  if (!std::isfinite(da) || !std::isfinite(de)) {
    // Data limits that are not numbers: hand them on unchanged, so that the
    // axis check rejects the axis.
    *a = static_cast<float>(da);
    *e = static_cast<float>(de);
    *org = static_cast<float>(da);
    *step = 1.0f;
    return;
  }
  const bool time_mode = !logax && g_ivray.ilbknd[b] == 1;
  double st;
  if (time_mode) {
    st = time_step(da, de);
  } else {
    st = linear_step(da, de, b, logax);
  }
  // The first label is found in single precision, the precision of the
  // data limits, so that a limit on a multiple of the step is recognised.
  const float fa = static_cast<float>(da);
  const float fs = static_cast<float>(st);
  double first;
  if (time_mode) {
    const double ia = nint_d(da);
    const double is = nint_d(st);
    if (is == 0.0 || std::fmod(ia, is) == 0.0) {
      first = da;
    } else {
      first = (std::trunc(ia / is) + 1.0) * is;
    }
  } else {
    const float q = fa / fs;
    const float i = std::trunc(q);
    if (std::fabs(q - i) < 1e-15f) {
      first = fa;
    } else {
      first = fa > 0.0f ? (i + 1.0f) * fs : i * fs;
    }
  }
  *a = static_cast<float>(da);
  *e = static_cast<float>(de);
  *org = static_cast<float>(first);
  *step = fs;
}

void setclp() {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  int m = iv.nclpbr;
  if (is_window(iv.idevic) && m == -1 && xv.xscale > 0.0f) m = -nintqq(0.99f / xv.xscale) - 1;
  int x0 = iv.nxorig + iv.nxaxis - m;
  int y0 = iv.nyorig + iv.nyaxis - iv.naxlen[2] - m + 1;
  int x1 = iv.nxorig + iv.nxaxis + iv.naxlen[1] + m - 1;
  int y1 = iv.nyorig + iv.nyaxis + m;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > iv.nxpage) x1 = iv.nxpage;
  if (y1 > iv.nypage) y1 = iv.nypage;
  iv.nclpax[1] = x0;
  iv.nclpax[2] = y0;
  iv.nclpax[3] = x1;
  iv.nclpax[4] = y1;
  iv.nxaxen = iv.nxaxis + iv.naxlen[1] - 1;
  iv.nyaxen = iv.nyaxis - iv.naxlen[2] + 1;
  xv.xclpcx = static_cast<float>(iv.naxlen[1]) / 2.0f + static_cast<float>(iv.nxaxis + iv.nxorig);
  xv.yclpcy = static_cast<float>(iv.nyaxis + iv.nyorig) - static_cast<float>(iv.naxlen[2]) / 2.0f;
  const int mn = iv.naxlen[1] < iv.naxlen[2] ? iv.naxlen[1] : iv.naxlen[2];
  xv.xclprd = static_cast<float>(mn) / 2.0f + static_cast<float>(iv.nclpbr);
}

void sclpax(int restore) {
  Ivray &iv = g_ivray;
  if (iv.iclpkp == 2) return;
  qqstrk();
  if (restore != 0) {
    iv.iclpcr = 0;
    if (g_clip_saved) {
      for (int k = 1; k <= 4; ++k) iv.nclpwn[k] = g_saved_clip[k];
    } else {
      // Nothing was narrowed: the whole page is the clip window.
      iv.nclpwn[1] = 0;
      iv.nclpwn[2] = 0;
      iv.nclpwn[3] = iv.nxpage;
      iv.nclpwn[4] = iv.nypage;
    }
    g_clip_saved = false;
    return;
  }
  for (int k = 1; k <= 4; ++k) g_saved_clip[k] = iv.nclpwn[k];
  g_clip_saved = true;
  if (iv.iclpmd == 1) return;
  const bool azimuthal = iv.iprojc >= 30 && iv.iprojc <= 39;
  if (iv.iclpmd == 2 || (iv.iclpmd == 0 && azimuthal && iv.imapgl == 1)) {
    iv.iclpcr = 1;
    return;
  }
  iv.iclpcr = 0;
  if (iv.nclpwn[1] < iv.nclpax[1]) iv.nclpwn[1] = iv.nclpax[1];
  if (iv.nclpwn[2] < iv.nclpax[2]) iv.nclpwn[2] = iv.nclpax[2];
  if (iv.nclpwn[3] > iv.nclpax[3]) iv.nclpwn[3] = iv.nclpax[3];
  if (iv.nclpwn[4] > iv.nclpax[4]) iv.nclpwn[4] = iv.nclpax[4];
}
