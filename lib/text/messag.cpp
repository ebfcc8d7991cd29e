// Text output: texts at a position with justification, their length as
// drawn, numbers as text, the shift-character translation of the national
// characters, the text height and angle, and the blank remover.
//
// A text's position is the upper-left corner of its first character; its
// base line lies one character height minus one unit below. The text core
// qqmess copies the text (132 characters at most), translates the shift
// pairs, places the position, checks start and end against the page, reads
// the control characters for exponents, indices and the return to the base
// line, and hands every other character to alfcha.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

constexpr int kTextMax = 132;   // characters of a text that are drawn
constexpr int kNumberMax = 43;  // characters of a number drawn by dnumqq

// The national letters: shift character + letter of a group gives the code
// 126 + the letter's position in this table (1-based).
const char kNational[] =
    "AOUaous"
    "AOEaoe"
    "Nn"
    "CcEIei"
    "AEIOUaeiou"
    "AEIOUaeiou"
    "AEIOUaeiou";
const int kGroupFirst[8] = {0, 1, 8, 14, 16, 22, 32, 42};
const int kGroupLength[8] = {0, 7, 6, 2, 6, 10, 10, 10};

// The text copied into the text buffer (at most 132 characters), with its
// shift pairs translated; the length without trailing blanks.
int load_text(const char *ctext, char buf[kTextMax + 1]) {
  if (ctext == nullptr) return 0;
  qqcopy(buf, ctext, kTextMax);
  g_ivray.ialfbk = -1;
  strsft(buf);
  return trmlen(buf);
}

// The per-text state that every text starts from.
void reset_text_state() {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  iv.ncralf = iv.nbsalf;
  iv.nalfrt = iv.nbsalf;
  iv.imixac = 0;
  iv.nalfsl = 0;
  iv.ifxpit = iv.ifxdef;
  xv.xpitch = xv.xpitdf;
  xv.xspcur = xv.xchspc;
  xv.xwdcur = xv.xwidth;
  xv.xslcur = xv.xslant;
  xv.xvshft = 0.0f;
  xv.xbloff = 0.0f;
  iv.ialfbk = -1;
}

void clear_registers() {
  for (int i = 1; i <= 20; ++i) g_fonts.xposrg[i] = 0.0f;
}

bool off_page(int x, int y) { return x < 0 || x > g_ivray.nxpage || y < 0 || y > g_ivray.nypage; }

// The out-of-page message of the start or end check: counted, written when
// messages are on.
void page_warning(const char *which, int x, int y, const char *ctext) {
  g_ivray.nwarns += 1;
  if (g_ivray.iunmsg == 0 || g_control.ifpmsg == nullptr) return;
  std::fprintf(g_control.ifpmsg, " <<<< Warning: %s (%5d/%5d) ", which, x, y);
  std::fprintf(g_control.ifpmsg, "in MESSAG out of page - (%.8s).\n", ctext);
}

// Height and colour back to those of the text start.
void restore_height_and_colour() {
  if (g_ivray.nchhgt != g_ivray.nhgtst) height(g_ivray.nhgtst);
  if (g_ivray.icurcl != g_ivray.nclrst) setclr(g_ivray.nclrst);
}

unsigned char control(int i) { return static_cast<unsigned char>(g_control.ctxctl[i]); }

}  // namespace

void strsft(char *text) {
  const Ivray &iv = g_ivray;
  if (iv.ieushf == 0 || text == nullptr) return;
  const int n = trmlen(text);
  int w = 0;
  int r = 0;
  while (r < n) {
    const int c = static_cast<unsigned char>(text[r]);
    int group = 0;
    for (int g = 1; g <= 7; ++g) {
      if (g_fonts.ieuchr[g] != 0 && g_fonts.ieuchr[g] == c) group = g;
    }
    if (group != 0 && r < n - 1) {
      const char next = text[r + 1];
      int code = 0;
      for (int j = 0; j < kGroupLength[group]; ++j) {
        const int pos = kGroupFirst[group] + j;
        if (kNational[pos - 1] == next) code = 126 + pos;
      }
      if (code != 0) {
        text[w++] = static_cast<char>(code);
        r += 2;
        continue;
      }
      const char tail[2] = {next, '\0'};
      warnc1(18, tail);
    }
    text[w++] = static_cast<char>(c);
    ++r;
  }
  text[w] = '\0';
}

void qqmess(const char *ctext, int nx, int ny) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  if (jqqlev(1, 3, "messag") != 0) return;
  char buf[kTextMax + 1];
  const int n = load_text(ctext, buf);
  if (n == 0) return;
  reset_text_state();
  iv.nhgtst = iv.nchhgt;
  iv.nclrst = iv.icurcl;
  const float sn = xv.xsinan;
  const float cs = xv.xcosan;
  const float h1 = static_cast<float>(iv.nchhgt - 1);
  if (nx == 999 && ny == 999) {
    // A continuation starts at the end of the previous text; its frame and
    // shield box start there too.
    nx = trunc_int(std::floor(xv.xtxpos - static_cast<float>(iv.nxorig) - h1 * sn + 0.5f));
    ny = trunc_int(std::floor(xv.ytxpos - static_cast<float>(iv.nyorig) - h1 * cs + 0.5f));
  } else {
    xv.xtxpos = h1 * sn + static_cast<float>(nx) + static_cast<float>(iv.nxorig);
    xv.ytxpos = h1 * cs + static_cast<float>(ny) + static_cast<float>(iv.nyorig);
    xv.xtxst = xv.xtxpos;
    xv.ytxst = xv.ytxpos;
    if (iv.imixal != 0) clear_registers();
    if (iv.inochk != 1 && iv.ipl3d == 0) {
      const int t = trunc_int(static_cast<double>(nx) + iv.nxorig);
      const int u = trunc_int(static_cast<double>(ny) + iv.nyorig);
      if (off_page(t, u)) page_warning("Startpoint", t, u, ctext);
    }
  }

  bool had_exponent = false;
  bool had_index = false;
  if (iv.itxctl == 0) {
    for (int i = 0; i < n; ++i) alfcha(static_cast<unsigned char>(buf[i]));
  } else {
    float dx = 0.0f;
    float dy = 0.0f;
    for (int i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(buf[i]);
      if (c == control(1)) {
        had_exponent = true;
        const float h = static_cast<float>(iv.nchhgt);
        const float s = h * xv.xexpsh;
        xv.xtxpos -= s * sn;
        xv.ytxpos -= s * cs;
        dx += s * sn;
        dy += s * cs;
        height(nintqq(h * xv.xexphg));
      } else if (c == control(2)) {
        had_index = true;
        height(nintqq(xv.xexphg * static_cast<float>(iv.nchhgt)));
        const float s = xv.xexpsh * static_cast<float>(iv.nchhgt);
        xv.xtxpos += s * sn;
        xv.ytxpos += s * cs;
        dx -= s * sn;
        dy -= s * cs;
      } else if (c == control(3)) {
        height(iv.nhgtst);
        xv.xtxpos += dx;
        xv.ytxpos += dy;
        dx = 0.0f;
        dy = 0.0f;
      } else {
        alfcha(c);
      }
    }
    xv.xtxpos += dx;
    xv.ytxpos += dy;
  }

  if (iv.inochk != 1 && iv.ipl3d == 0) {
    const int ex = nintqq(xv.xtxpos - cs * xv.xchgap);
    const int ey = nintqq(xv.ytxpos + sn * xv.xchgap);
    if (off_page(ex, ey)) page_warning("Endpoint  ", ex, ey, ctext);
  }
  restore_height_and_colour();

  const bool shield = g_control.ishaut[1] == 1;
  if (!shield && iv.nfrmes == 0) return;
  // The box of the text: the line spacing beyond it on every side, room for
  // an exponent and an index at the top.
  const double h = iv.nchhgt;
  const double len = nlmess(ctext);
  const double A = (static_cast<double>(xv.xexphg) + xv.xexpsh - 1.0) * h;
  const double E = had_exponent ? A : 0.0;
  const double I = had_index ? A : 0.0;
  const double m = -(static_cast<double>(xv.xlnspc) - 1.0) * h / 2.0;
  const double d = m - E - I;
  const int x0 = trunc_int(nx + m * cs + d * sn);
  const int y0 = trunc_int(ny - m * sn + d * cs);
  const int w = trunc_int(len - 2.0 * m);
  const int hh = trunc_int(static_cast<double>(xv.xlnspc) * h + E + I);
  if (iv.nfrmes != 0) dframe(x0, y0, w, hh, iv.nfrmes, static_cast<float>(iv.nangle));
  if (shield) {
    iv.ishlow = 1;
    shlrct(x0, y0, w, hh, static_cast<float>(iv.nangle));
    iv.ishlow = 0;
  }
}

void messag(const char *ctext, int nx, int ny) {
  const Ivray &iv = g_ivray;
  if (jqqlev(1, 3, "messag") != 0) return;
  // A continuation keeps the position where the previous text ended.
  if (iv.itxjus != 0 && !(nx == 999 && ny == 999)) {
    double len = nlmess(ctext);
    if (iv.itxjus == 1) len /= 2.0;
    nx = trunc_int(nx - len * g_xvray.xcosan + 0.5);
    ny = trunc_int(ny + len * g_xvray.xsinan + 0.5);
  }
  qqmess(ctext, nx, ny);
}

int nlmess(const char *ctext) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  if (iv.nalfct == 0) return 0;  // no font registered
  char buf[kTextMax + 1];
  const int n = load_text(ctext, buf);
  if (n == 0) return 0;
  // Measuring must not change what the text being drawn restores.
  const int saved_hgtst = iv.nhgtst;
  const int saved_clrst = iv.nclrst;
  iv.imeasr = 1;
  const float sx = xv.xtxpos, sy = xv.ytxpos, stx = xv.xtxst, sty = xv.ytxst;
  xv.xtxpos = xv.ytxpos = xv.xtxst = xv.ytxst = 0.0f;
  reset_text_state();
  iv.nhgtst = iv.nchhgt;
  iv.nclrst = iv.icurcl;
  if (iv.imixal != 0) clear_registers();
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(buf[i]);
    if (iv.itxctl != 0 && (c == control(1) || c == control(2))) {
      height(nintqq(xv.xexphg * static_cast<float>(iv.nchhgt)));
    } else if (iv.itxctl != 0 && c == control(3)) {
      height(iv.nhgtst);
    } else {
      alfcha(c);
      const float ex = xv.xtxpos - xv.xcosan * xv.xchgap;
      const float ey = xv.ytxpos + xv.xsinan * xv.xchgap;
      result = std::max(result, nintqq(std::sqrt(ex * ex + ey * ey)));
    }
  }
  restore_height_and_colour();
  xv.xtxpos = sx;
  xv.ytxpos = sy;
  xv.xtxst = stx;
  xv.ytxst = sty;
  iv.imeasr = 0;
  iv.nhgtst = saved_hgtst;
  iv.nclrst = saved_clrst;
  return result;
}

void dtext(const char *ctext, int nx, int ny, int nang, int nh) {
  const int old_angle = g_ivray.nangle;
  const int old_height = g_ivray.nchhgt;
  const bool new_height = nh != old_height;
  const bool new_angle = nang != old_angle;
  if (new_height) height(nh);
  if (new_angle) angle(nang);
  // A driver's text at (999, 999) is a text there, not a continuation.
  if (nx == 999 && ny == 999) nx = 1000;
  qqmess(ctext, nx, ny);
  if (new_height) height(old_height);
  if (new_angle) angle(old_angle);
}

void dnumqq(float x, int ndig, int nx, int ny) {
  // The number must fit the 43 characters of the number buffer; ndig is
  // checked before it reaches the formatter.
  if (ndig > kNumberMax || flen(x, ndig) > kNumberMax) {
    if (jqqlev(1, 3, "dnumqq") == 0) warni1(2, ndig);
    return;
  }
  char buf[kNumberMax + 1];
  fcha(x, ndig, buf);
  qqmess(buf, nx, ny);
}

int dsblnk(char *buf, int n) {
  int w = 0;
  for (int r = 0; r < n && buf[r] != '\0'; ++r) {
    if (buf[r] != ' ') buf[w++] = buf[r];
  }
  buf[w] = '\0';
  return w;
}

void height(int nh) {
  if (jqqlev(1, 3, "height") != 0) return;
  if (jqqval(nh, 1, 10000) != 0) return;
  g_ivray.nchhgt = nh;
  g_ivray.nalfsl = 0;
  if (g_ivray.ipsfnt == 1 && g_ivray.imeasr == 0) {
    // Select the printer font at the new size.
    const std::string name = qqpsnm(g_fonts.cpsfnt) + " ";
    qpsbuf(name.c_str(), static_cast<int>(name.size()));
    char size[32];
    const int len = std::snprintf(size, sizeof size, "%5d font ", qqpssz(nh));
    qpsbuf(size, len);
  }
}

void angle(int nang) {
  chkini("angle");
  g_ivray.nangle = nang;
  const double a = static_cast<double>(g_xvray.xdegrd) * nang;
  g_xvray.xsinan = static_cast<float>(std::sin(a));
  g_xvray.xcosan = static_cast<float>(std::cos(a));
}
