// Axis labels: the text of one label in every label form, the power-of-ten
// forms, the selection of labels at the axis ends, the widest label of an
// axis, and the drawing of the labels of a linear or logarithmic axis.
//
// Texts are built in a std::string and cut to the 19 characters that the
// label buffers hold, so no value, however large, overruns a buffer.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "axes/axis.h"
#include "core/blocks.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

constexpr int kLabelMax = 19;          // characters of a label text
constexpr int kLabelLoopMax = 100000;  // labels of one axis at most

// Hemisphere letters: row 0 east/north, row 1 west/south; column i + 2 * style
// with i = 0 on the x axis, 1 on the others.
const char kHemisphere[2][9] = {"    ENen", "    WSws"};

void put_label(const std::string &s, char *buf) {
  const size_t n = s.size() < static_cast<size_t>(kLabelMax) ? s.size() : kLabelMax;
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
}

std::string num_text(float v, int ndig) {
  char tmp[160];
  // fcha writes at most flen characters; with float magnitudes and any digit
  // count below 100 that is far below the buffer.
  if (ndig > 100) ndig = 100;
  if (ndig < -1) ndig = -1;
  fcha(v, ndig, tmp);
  return tmp;
}

std::string exp_form(float v, int ndig, int mode) {
  float m = std::fabs(v);
  int p = 0;
  if (std::isfinite(m) && m != 0.0f) {
    // A float has fewer than 100 decades, so the bound is never the reason
    // these loops end.
    for (int it = 0; it < 100 && m >= 10.0f; ++it) {
      m /= 10.0f;
      ++p;
    }
    for (int it = 0; it < 100 && m < 1.0f; ++it) {
      m *= 10.0f;
      --p;
    }
  }
  std::string s = num_text(v < 0.0f ? -m : m, ndig);
  char digits[16];
  intcha(p, digits);
  if (mode == 1) {
    s += "*10";
    s += g_control.ctxctl[1];
    s += digits;
    s += g_control.ctxctl[3];
  } else {
    s += "E";
    s += digits;
  }
  return s;
}

std::string time_text(float v, int t, int ilog) {
  int form = g_ivray.itimfm;
  if (t == 9) form = 0;
  if (t == 10) form = 1;
  if (t == 11) form = 2;
  double dv = v;
  if (ilog == 1) dv = std::pow(10.0, dv);
  if (!std::isfinite(dv)) return "";
  double s = std::trunc(dv >= 0 ? dv + 0.5 : dv - 0.5);
  s = std::fmod(s, 86400.0);
  if (s < 0.0) s += 86400.0;
  const int is = static_cast<int>(s);
  int hh = is / 3600;
  const int r = is % 3600;
  int mm = form == 2 ? r / 60 : nintqq(static_cast<float>(r) / 60.0f);
  const int ss = r - 60 * mm;
  if (mm == 60) {
    mm = 0;
    ++hh;
  }
  hh %= 24;
  char buf[32];
  const bool colon = g_ivray.itimcl == 1;
  if (form == 0) {
    std::snprintf(buf, sizeof buf, colon ? "%02d:%02d" : "%02d%02d", hh, mm);
  } else if (form == 1) {
    const int h = nintqq(static_cast<float>(s / 3600.0)) % 24;
    std::snprintf(buf, sizeof buf, h <= 9 ? "%1d" : "%2d", h);
  } else {
    std::snprintf(buf, sizeof buf, colon ? "%02d:%02d:%02d" : "%02d%02d%02d", hh, mm, ss);
  }
  return buf;
}

std::string geo_text(float v, int t, int ilog, int iax, int d) {
  int style = g_ivray.igeolb;
  if (t == 6) style = 2;
  if (t == 7) style = 1;
  if (t == 8) style = 3;
  if (style < 0 || style > 3) style = 0;
  if (ilog == 1) v = std::pow(10.0f, v);
  std::string s = num_text(style == 1 ? v : std::fabs(v), d);
  s += g_control.ctxctl[1];
  s += 'o';
  s += g_control.ctxctl[3];
  const int col = (iax == 1 ? 0 : 1) + 2 * style;
  if (v > 0.001f) {
    s += ' ';
    s += kHemisphere[0][col];
  } else if (v < -0.001f) {
    s += ' ';
    s += kHemisphere[1][col];
  }
  return s;
}

// Whether the labels of the axis need the text control characters.
bool labels_use_control(int iax) {
  const Ivray &iv = g_ivray;
  return (iv.ilogax[iax] == 1 && iv.ilglab[iax] == 1) || iv.ilbknd[iax] == 2 || iv.ilabtp[iax] == 2;
}

// Number of label steps from org to e; -1 (no labels) when it is not a number
// or the bound is passed, which only values that no axis check lets through
// can give.
int label_steps(float e, float org, float step) {
  const double q = (static_cast<double>(e) - org) / step + 1e-4;
  if (!std::isfinite(q)) return -1;
  if (q > kLabelLoopMax) return kLabelLoopMax;
  if (q < -1.0) return -1;
  return static_cast<int>(std::trunc(q));
}

}  // namespace

int gexpno(float v, int ndig, char *buf, int mode) {
  put_label(exp_form(v, ndig, mode), buf);
  return static_cast<int>(std::strlen(buf));
}

void glabxy(float v, int k, int ilog, int iax, char *buf) {
  buf[0] = '\0';
  if (iax < 1 || iax > 3) return;
  const Ivray &iv = g_ivray;
  const int t = iv.ilabtp[iax];
  const int d = iv.ndigit[iax];
  if (t == 12) {
    int nlab = iv.nmylab[iax] < 0 ? -iv.nmylab[iax] : iv.nmylab[iax];
    if (nlab > 20) nlab = 20;  // the label store holds 20 per axis
    if (k >= 0 && k < nlab) {
      const char *src = g_labels.cmylab[20 * (iax - 1) + k + 1];
      put_label(std::string(src, strnlen(src, 16)), buf);
    }
    return;
  }
  if (!std::isfinite(v)) {
    warnin(2);
    return;
  }
  std::string s;
  if (t == 2 || t == 13) {
    const float w = ilog == 1 ? std::pow(10.0f, v) : v;
    s = exp_form(w, d, t == 2 ? 1 : 2);
  } else if (ilog == 1 && iv.ilglab[iax] == 1) {
    s = "10";
    s += g_control.ctxctl[1];
    s += num_text(v, d);
    s += g_control.ctxctl[3];
  } else if (iv.ilbknd[iax] == 0) {
    s = num_text(ilog == 1 && iv.ilglab[iax] == 2 ? std::pow(10.0f, v) : v, d);
  } else if (iv.ilbknd[iax] == 1) {
    s = time_text(v, t, ilog);
  } else if (iv.ilbknd[iax] == 2) {
    s = geo_text(v, t, ilog, iax, d);
  }
  put_label(s, buf);
}

void endpar(int n, int mode, int *first, int *last, int *step) {
  *first = 0;
  *last = n;
  *step = 1;
  switch (mode) {
    case 1:
      *first = 1;
      break;
    case 2:
      *last = n - 1;
      break;
    case 3:
      *first = 1;
      *last = n - 1;
      break;
    case 4:
      *step = n > 0 ? n : 1;
      break;  // a single position: step 1
    case 5:
      *last = 0;
      break;
    case 6:
      *first = n;
      break;
    default:
      break;
  }
}

int maxnuy(float e, float org, float step, int iax) {
  if (iax < 1 || iax > 3) return 0;
  Ivray &iv = g_ivray;
  const int n = label_steps(e, org, step);
  int first, last, st;
  endpar(n, iv.iaxend[iax], &first, &last, &st);
  const int saved = iv.itxctl;
  if (labels_use_control(iax)) iv.itxctl = 1;
  int wmax = 0;
  char buf[20];
  for (int j = first, count = 0; j <= last && count <= kLabelLoopMax; j += st, ++count) {
    const float v = org + step * static_cast<float>(j);
    if (iv.icross == 1 && v < 0.0f) continue;
    glabxy(v, j, iv.ilogax[iax], iax, buf);
    const int w = nlmess(buf);
    if (w > wmax) wmax = w;
  }
  iv.itxctl = saved;
  return wmax;
}

int labelx(float a, float e, float org, float step, int len, int side, int nx, int ny, int ilog,
           int iax) {
  if (iax < 1 || iax > 3) return 0;
  Ivray &iv = g_ivray;
  const Xvray &xv = g_xvray;
  const int t = iv.ilabtp[iax];
  if (t == 0) return 0;
  const int h = iv.nchhgt;
  const float fh = static_cast<float>(h);
  const float ex = xv.xexpsh + xv.xexphg;
  int jus = iv.ilbvjs[iax];
  const int saved = iv.itxctl;

  const bool q = ilog == 1 && iv.ilglab[iax] == 1;
  int w10 = 0;
  if (q) {
    iv.itxctl = 1;
    w10 = nlmess("10");
    if (jus == 0) jus = 1;
  }
  if (t == 12) {
    if (jus == 0) jus = 1;
    if (iv.ilbjus == 1) jus = 2;
  }
  if (iv.ilbknd[iax] == 2 || t == 2) iv.itxctl = 1;

  const bool xaxis = iax == 1;
  int o = (xaxis ? ny : nx) + iv.nlbdis[iax];
  if (iv.nticks[iax] != 0) {
    if (iv.itcpos[iax] == 0) o += iv.ntkmaj;
    if (iv.itcpos[iax] == 2) o += iv.ntkmaj / 2;
  }

  int n = label_steps(e, org, step);
  if (iv.ilbpos[iax] == 1 && n >= 0) --n;
  const float fx = static_cast<float>(len - 1) / (e - a);
  int first, last, st;
  endpar(n, iv.iaxend[iax], &first, &last, &st);

  // Orientation set-up: angle, extent W, fixed coordinate, centring C.
  const bool vertical = iv.ilbori[iax] != 0;
  int ang = 0, W = h, fixed = 0;
  float C = 0.0f;
  const int wq = static_cast<int>(std::trunc(ex * fh + 0.5f));
  const int oq = static_cast<int>(std::trunc((ex - 1.0f) * fh + static_cast<float>(o)));
  const float cq = fh - ex * fh / 2.0f;
  if (xaxis && !vertical) {
    W = q ? wq : h;
    fixed = side == 0 ? (q ? oq : o) : o - h;
  } else if (xaxis) {
    ang = iv.ilbori[1] == 2 ? 270 : 90;
    W = maxnuy(e, org, step, 1);
    C = q && iv.ilbexp[1] == 1 ? cq : static_cast<float>(h / 2);
    if (ang == 270) C = -C;
  } else if (!vertical) {
    W = maxnuy(e, org, step, iax);
    C = q && iv.ilbexp[iax] == 1 ? cq : static_cast<float>(h / 2);
  } else {
    ang = 90;
    W = q ? wq : h;
    if (side == 1) {
      fixed = o - h;
    } else if (iv.ivrdir == 0) {
      ang = 270;
      fixed = o + h;
    } else {
      fixed = q ? oq : o;
    }
  }

  char buf[24];
  for (int j = first, count = 0; j <= last && count <= kLabelLoopMax; j += st, ++count) {
    const float v = org + step * static_cast<float>(j);
    if (iv.icross == 1 && std::fabs(v) < xv.xeps) continue;
    const int index = t == 12 && iv.nmylab[iax] < 0 ? n - j : j;
    glabxy(v, index, ilog, iax, buf);
    if (buf[0] == '\0') continue;
    const float vp = iv.ilbpos[iax] == 1 ? v + step / 2.0f : v;
    const float p = (vp - a) * fx;
    int w = nlmess(buf);
    const int B = xaxis == vertical ? h : w;  // extent along the axis
    int x, y;
    if (xaxis && !vertical) {
      if (q && iv.ilbexp[1] == 0) w = w10;
      x = static_cast<int>(
          std::trunc(static_cast<float>(nx) + 0.5f + p - static_cast<float>(w) / 2.0f));
      y = fixed;
    } else if (xaxis) {
      x = static_cast<int>(std::trunc(static_cast<float>(nx) + 0.5f + p - C));
      if (side == 0) {
        y = (jus == 1 || jus == 3) ? o + W : o + w;
        if (ang == 270) y -= w;
      } else if (jus == 1 || jus == 4) {
        y = ang == 270 ? o - W : o;
      } else {
        y = ang == 270 ? o - w : o - W + w;
      }
    } else if (!vertical) {
      y = static_cast<int>(std::trunc(static_cast<float>(ny) - 0.5f - p - C));
      if (side == 0) {
        x = (jus == 1 || jus == 4) ? o : o + W - w;
      } else {
        x = (jus == 1 || jus == 3) ? o - W : o - w;
      }
    } else {
      if (q && iv.ilbexp[iax] == 1) w = w10;
      y = static_cast<int>(
          std::trunc(static_cast<float>(ny) - 0.5f - p + static_cast<float>(w / 2)));
      if (ang == 270) y -= w;
      x = fixed;
    }
    if (iv.ilbpos[iax] == 2) {
      if (xaxis) {
        if (ang == 270) {
          if (x - h < nx) x = nx + h;
          if (x > nx + len) x = nx + len;
        } else {
          if (x < nx) x = nx;
          if (x + B > nx + len) x = nx + len - B;
        }
      } else if (ang == 90) {
        if (y > ny) y = ny;
        if (y - B < ny - len) y = ny - len + B;
      } else {
        if (y + B > ny) y = ny - B;
        if (y < ny - len) y = ny - len;
      }
    }
    dtext(buf, x, y, ang, h);
  }
  iv.itxctl = saved;
  return W;
}
