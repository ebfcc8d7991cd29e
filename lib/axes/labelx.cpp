// Axis labels: the text of one label in every label form, the power-of-ten
// forms, the selection of labels at the axis ends, the widest label of an
// axis, and the drawing of the labels of a linear or logarithmic axis.
//
// Numbers are printed with no digits beyond those a float holds: 1e12 is
// 1000000000000.0, not the 999999995904.0 of its binary value. A plain
// number label has room for 19 characters; where the plain form of an
// axis's labels does not fit that room, or shows two different values with
// the same text, the axis is labelled in the power-of-ten form with the
// fewest mantissa digits that show every value correctly and distinctly.
// Label buffers are large enough for every text, so nothing is cut.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "axes/axis.h"
#include "core/blocks.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

constexpr int kLabelRoom = 19;         // characters of a plain number label
constexpr int kLabelLoopMax = 100000;  // labels of one axis at most
constexpr int kMaxDigits = 100;        // digits after the point at most
// Mantissa digits tried for the power-of-ten form, fewest first; a float
// needs no more than 8 after the point of a mantissa.
constexpr int kMantissaDigits[] = {-1, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int kPlain = -1000;  // no power-of-ten form in force

// Hemisphere letters: row 0 east/north, row 1 west/south; column i + 2 * style
// with i = 0 on the x axis, 1 on the others.
const char kHemisphere[2][9] = {"    ENen", "    WSws"};

LabelTap g_label_tap = nullptr;

// The number form of each axis while labelx or maxnuy labels it: kPlain, or
// the mantissa digits of the power-of-ten form; values within g_zero of zero
// then count as zero (the rounding noise of org + j * step).
int g_power[4] = {kPlain, kPlain, kPlain, kPlain};
float g_zero[4] = {0, 0, 0, 0};

void put_label(const std::string &s, char *buf) {
  // Every form fits the buffer (see kLabelBufSize); the bound only guards.
  const size_t cap = kLabelBufSize - 1;
  const size_t n = s.size() < cap ? s.size() : cap;
  std::memcpy(buf, s.data(), n);
  buf[n] = '\0';
}

int clamp_digits(int ndig) {
  if (ndig > kMaxDigits) return kMaxDigits;
  if (ndig < -1) return -1;
  return ndig;
}

// Shortest decimal digits that read back as v (v finite and nonzero):
// v = 0.d1d2... * 10^(exp10 + 1), i.e. d1.d2... * 10^exp10.
void shortest_digits(float v, std::string *digits, int *exp10) {
  char s[40];
  for (int p = 1; p <= 9; ++p) {
    std::snprintf(s, sizeof s, "%.*e", p - 1, static_cast<double>(v));
    if (std::strtof(s, nullptr) == v) break;
  }
  digits->clear();
  const char *c = s;
  if (*c == '-') ++c;
  for (; *c != '\0' && *c != 'e'; ++c) {
    if (*c >= '0' && *c <= '9') *digits += *c;
  }
  *exp10 = *c == 'e' ? std::atoi(c + 1) : 0;
}

// v printed with ndig digits after the point (-1: as an integer) in the
// form of fcha, but showing no digit beyond those that v holds.
std::string num_text(float v, int ndig) {
  ndig = clamp_digits(ndig);
  char tmp[160];
  // fcha writes at most 1 + 39 + 1 + 100 characters for a float.
  fcha(v, ndig, tmp);
  if (!std::isfinite(v) || v == 0.0f) return tmp;
  std::string d;
  int e = 0;
  shortest_digits(v, &d, &e);
  const int p = static_cast<int>(d.size());
  const int frac = p - 1 - e;  // digits after the point the value needs
  const int shown = ndig < 0 ? 0 : ndig;
  // Rounded to fewer digits than it holds, the value prints as fcha writes
  // it: its digits up to the rounding place are all held.
  if (frac > shown) return tmp;
  std::string ip, fp;
  if (e >= 0) {
    if (e + 1 >= p) {
      ip = d + std::string(static_cast<size_t>(e + 1 - p), '0');
    } else {
      ip = d.substr(0, static_cast<size_t>(e + 1));
      fp = d.substr(static_cast<size_t>(e + 1));
    }
  } else {
    ip = "0";
    fp = std::string(static_cast<size_t>(-e - 1), '0') + d;
  }
  std::string out = v < 0.0f ? "-" : "";
  out += ip;
  if (ndig > 0) {
    fp.append(static_cast<size_t>(ndig) - fp.size(), '0');
    out += '.';
    out += fp;
  }
  // fcha's field for no digits after the point is one wider than the digits.
  if (ndig == 0) out.insert(out.begin(), ' ');
  return out;
}

// Mantissa m (1 <= m < 10) and power of ten p of |v|, v finite and nonzero.
// They come from the decimal digits of v: repeated division by 10 in single
// precision drifts (3e38 would show the mantissa 3.0000005, 1e-20 the form
// 10*10^-21). Values below the normal range hold too few digits for that and
// are divided in double precision, which is exact enough for them.
void decompose(float v, float *m, int *p) {
  const double a = std::fabs(static_cast<double>(v));
  if (a < std::numeric_limits<float>::min()) {
    int e = static_cast<int>(std::floor(std::log10(a)));
    double q = a / std::pow(10.0, e);
    if (q >= 10.0) {
      q /= 10.0;
      ++e;
    } else if (q < 1.0) {
      q *= 10.0;
      --e;
    }
    *m = static_cast<float>(q);
    *p = e;
    return;
  }
  std::string d;
  shortest_digits(v, &d, p);
  std::string t = d.substr(0, 1) + "." + d.substr(1);
  *m = std::strtof(t.c_str(), nullptr);
}

// The power-of-ten forms; *shown (when given) receives the value the text
// stands for. A mantissa that rounds up to 10 stays so (9.96 with one digit
// is 10.0E0) unless renorm asks for the next power of ten.
std::string exp_form(float v, int ndig, int mode, double *shown = nullptr, bool renorm = false) {
  float m = std::fabs(v);
  int p = 0;
  if (std::isfinite(m) && m != 0.0f) decompose(v, &m, &p);
  std::string s = num_text(v < 0.0f ? -m : m, ndig);
  if (renorm && std::fabs(std::strtod(s.c_str(), nullptr)) >= 10.0) {
    m /= 10.0f;
    ++p;
    s = num_text(v < 0.0f ? -m : m, ndig);
  }
  if (shown) *shown = std::strtod(s.c_str(), nullptr) * std::pow(10.0, p);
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

// Whether the text standing for the value shown is a correct label of v
// printed with ndig digits: off by no more than that rounding or the
// precision of a float.
bool shows_correctly(float v, double shown, int ndig) {
  const double round = ndig > 0 ? 0.5 * std::pow(10.0, -ndig) : 0.5;
  const double prec = 4.8e-7 * std::fabs(static_cast<double>(v));
  return std::fabs(shown - v) <= (round > prec ? round : prec);
}

// The fewest mantissa digits that show v correctly in the power-of-ten form.
int power_digits(float v, int ndig) {
  for (int m : kMantissaDigits) {
    double shown = 0.0;
    exp_form(v, m, 1, &shown, true);
    if (shows_correctly(v, shown, ndig)) return m;
  }
  return kMantissaDigits[sizeof kMantissaDigits / sizeof kMantissaDigits[0] - 1];
}

// The value a plain number label of axis iax shows for v.
float plain_value(float v, int ilog, int iax) {
  return ilog == 1 && g_ivray.ilglab[iax] == 2 ? std::pow(10.0f, v) : v;
}

// The number part of a plain or geographic label of axis iax.
std::string number_label(float v, int ndig, int iax) {
  if (g_power[iax] != kPlain) {
    if (std::fabs(v) <= g_zero[iax]) v = 0.0f;
    return exp_form(v, g_power[iax], 1, nullptr, true);
  }
  std::string s = num_text(v, ndig);
  if (s.size() <= static_cast<size_t>(kLabelRoom) || !std::isfinite(v)) return s;
  return exp_form(v, power_digits(v, ndig), 1, nullptr, true);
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
  std::string s = number_label(style == 1 ? v : std::fabs(v), d, iax);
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
  return (iv.ilogax[iax] == 1 && iv.ilglab[iax] == 1) || iv.ilbknd[iax] == 2 ||
         iv.ilabtp[iax] == 2 || g_power[iax] != kPlain;
}

// Number of label steps from org to e; -1 (no labels) when it is not a number
// or the bound is passed, which only values that no axis check lets through
// can give.
int label_steps(float e, float org, float step) {
  const double q = (static_cast<double>(e) - org) / step + 1e-4;
  if (!std::isfinite(q)) return -1;
  if (q > kLabelLoopMax || q < -1.0) return -1;
  return static_cast<int>(std::trunc(q));
}

}  // namespace

int label_line(int base, int iax) {
  const Ivray &iv = g_ivray;
  long long o = static_cast<long long>(base) + iv.nlbdis[iax];
  if (iv.nticks[iax] != 0) {
    if (iv.itcpos[iax] == 0) o += iv.ntkmaj;
    if (iv.itcpos[iax] == 2) o += iv.ntkmaj / 2;
  }
  return coord_sum(o);
}

namespace {

// Whether the labels of axis iax are plain numbers.
bool plain_numbers(int ilog, int iax) {
  const Ivray &iv = g_ivray;
  const int t = iv.ilabtp[iax];
  if (t == 0 || t == 2 || t == 12 || t == 13) return false;
  if (ilog == 1 && iv.ilglab[iax] == 1) return false;
  return iv.ilbknd[iax] == 0;
}

// The choice of the number form of one axis, kept for the next call with the
// same axis and settings: labelx and maxnuy ask for it in turn.
struct FormChoice {
  bool valid;
  float e, org, step;
  int iax, ilog, ndig, ilglab;
  int power;
  float zero;
};
FormChoice g_choice = {};

// Chooses the number form of the labels org + j * step, j = 0 .. n, of axis
// iax: the plain form when every text fits the label room and consecutive
// different values differ in text; else the power-of-ten form with the fewest
// mantissa digits that show every value correctly and distinctly (values
// within a thousandth of a step of zero count as zero).
void choose_form(float e, float org, float step, int ilog, int iax, int *power, float *zero) {
  *power = kPlain;
  *zero = 0.0f;
  const int n = label_steps(e, org, step);
  if (n < 0) return;
  const int d = clamp_digits(g_ivray.ndigit[iax]);
  auto value = [&](int j) { return plain_value(org + step * static_cast<float>(j), ilog, iax); };
  bool ok = true;
  std::string prev;
  float prev_v = 0.0f;
  for (int j = 0; j <= n && ok; ++j) {
    const float v = value(j);
    const std::string s = num_text(v, d);
    if (s.size() > static_cast<size_t>(kLabelRoom) && std::isfinite(v)) ok = false;
    if (j > 0 && v != prev_v && s == prev) ok = false;
    prev = s;
    prev_v = v;
  }
  if (ok) return;
  const float z = ilog == 1 ? 0.0f : std::fabs(step) * 1e-3f;
  for (int m : kMantissaDigits) {
    ok = true;
    for (int j = 0; j <= n && ok; ++j) {
      float v = value(j);
      if (std::fabs(v) <= z) v = 0.0f;
      double shown = 0.0;
      const std::string s = exp_form(v, m, 1, &shown, true);
      if (std::isfinite(v) && !shows_correctly(v, shown, d)) ok = false;
      if (j > 0 && v != prev_v && s == prev) ok = false;
      prev = s;
      prev_v = v;
    }
    *power = m;
    if (ok) break;
  }
  *zero = z;
}

// Puts the number form of axis iax in force for one labelling and brings the
// previous one back at the end.
class AxisForm {
 public:
  AxisForm(float e, float org, float step, int ilog, int iax)
      : iax_(iax), power_(g_power[iax]), zero_(g_zero[iax]) {
    int p = kPlain;
    float z = 0.0f;
    if (plain_numbers(ilog, iax)) {
      const Ivray &iv = g_ivray;
      FormChoice &c = g_choice;
      if (!(c.valid && c.e == e && c.org == org && c.step == step && c.iax == iax &&
            c.ilog == ilog && c.ndig == iv.ndigit[iax] && c.ilglab == iv.ilglab[iax])) {
        c = {true, e, org, step, iax, ilog, iv.ndigit[iax], iv.ilglab[iax], kPlain, 0.0f};
        choose_form(e, org, step, ilog, iax, &c.power, &c.zero);
      }
      p = c.power;
      z = c.zero;
    }
    g_power[iax] = p;
    g_zero[iax] = z;
  }
  ~AxisForm() {
    g_power[iax_] = power_;
    g_zero[iax_] = zero_;
  }
  AxisForm(const AxisForm &) = delete;
  AxisForm &operator=(const AxisForm &) = delete;

 private:
  int iax_;
  int power_;
  float zero_;
};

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
    s = number_label(plain_value(v, ilog, iax), d, iax);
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
  const AxisForm form(e, org, step, iv.ilogax[iax], iax);
  const int saved = iv.itxctl;
  if (labels_use_control(iax)) iv.itxctl = 1;
  int wmax = 0;
  char buf[kLabelBufSize];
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
  // More label steps than the axis has plot units could not be told apart,
  // and each would be formatted and drawn: such an axis gets no labels.
  if (label_steps(e, org, step) > std::max(len, 1)) return 0;
  const AxisForm form(e, org, step, ilog, iax);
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
  if (iv.ilbknd[iax] == 2 || t == 2 || g_power[iax] != kPlain) iv.itxctl = 1;

  const bool xaxis = iax == 1;
  const int o = label_line(xaxis ? ny : nx, iax);

  int n = label_steps(e, org, step);
  if (iv.ilbpos[iax] == 1 && n >= 0) --n;
  const float fx = static_cast<float>(len - 1) / (e - a);
  int first, last, st;
  endpar(n, iv.iaxend[iax], &first, &last, &st);

  // Orientation set-up: angle, extent W, fixed coordinate, centring C.
  const bool vertical = iv.ilbori[iax] != 0;
  int ang = 0, W = h, fixed = 0;
  float C = 0.0f;
  const int wq = trunc_int(ex * fh + 0.5f);
  const int oq = trunc_int((ex - 1.0f) * fh + static_cast<float>(o));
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

  char buf[kLabelBufSize];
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
    // Positions in double: widths may saturate, and sums of them must not
    // overflow before the clamp below.
    const double O = o;
    double x, y;
    if (xaxis && !vertical) {
      if (q && iv.ilbexp[1] == 0) w = w10;
      x = std::trunc(static_cast<float>(nx) + 0.5f + p - static_cast<float>(w) / 2.0f);
      y = fixed;
    } else if (xaxis) {
      x = std::trunc(static_cast<float>(nx) + 0.5f + p - C);
      if (side == 0) {
        y = (jus == 1 || jus == 3) ? O + W : O + w;
        if (ang == 270) y -= w;
      } else if (jus == 1 || jus == 4) {
        y = ang == 270 ? O - W : O;
      } else {
        y = ang == 270 ? O - w : O - W + w;
      }
    } else if (!vertical) {
      y = std::trunc(static_cast<float>(ny) - 0.5f - p - C);
      if (side == 0) {
        x = (jus == 1 || jus == 4) ? O : O + W - w;
      } else {
        x = (jus == 1 || jus == 3) ? O - W : O - w;
      }
    } else {
      if (q && iv.ilbexp[iax] == 1) w = w10;
      y = std::trunc(static_cast<float>(ny) - 0.5f - p + static_cast<float>(w / 2));
      if (ang == 270) y -= w;
      x = fixed;
    }
    if (iv.ilbpos[iax] == 2) {
      const double X = nx, Y = ny, L = len;
      if (xaxis) {
        if (ang == 270) {
          if (x - h < X) x = X + h;
          if (x > X + L) x = X + L;
        } else {
          if (x < X) x = X;
          if (x + B > X + L) x = X + L - B;
        }
      } else if (ang == 90) {
        if (y > Y) y = Y;
        if (y - B < Y - L) y = Y - L + B;
      } else {
        if (y + B > Y) y = Y - B;
        if (y < Y - L) y = Y - L;
      }
    }
    if (g_label_tap) g_label_tap(buf, iax);
    // A label far off the axis (a huge first label, a saturated text
    // width) gets a defined, out-of-page position.
    dtext(buf, bounded_coord(x), bounded_coord(y), ang, h);
  }
  iv.itxctl = saved;
  return W;
}

int lbform(float e, float org, float step, int ilog, int iax, int on) {
  if (iax < 1 || iax > 3) return 0;
  g_power[iax] = kPlain;
  g_zero[iax] = 0.0f;
  if (on == 0) return 0;
  {
    // The choice as labelx makes it, kept after the scope ends.
    const AxisForm form(e, org, step, ilog, iax);
    if (g_power[iax] == kPlain) return 0;
  }
  g_power[iax] = g_choice.power;
  g_zero[iax] = g_choice.zero;
  return 1;
}

void qqltap(LabelTap tap) { g_label_tap = tap; }
