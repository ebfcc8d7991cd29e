// Mixed alphabets and the instruction alphabet.
//
// A mixed-alphabet definition (imxalf, imxbeg, imxend) makes a start
// character switch a text to another alphabet until the end character. The
// alphabet number 7 turns the enclosed characters into instructions: a
// command letter and an optional number (or the letter X for "back to the
// default") that move the text position, change height, width, spacing,
// slant and pitch, shift characters up or down, store and recall positions,
// underline and strike through, and place marker symbols. smixal sees every
// character of a text before it is drawn; inscmd executes one instruction.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

constexpr int kCmdMax = 20;       // characters of one instruction
constexpr double kLimit = 1.0e6;  // magnitude to which instruction numbers are held
constexpr float kPi = 3.1415927f;

int ntemp = 0;      // end character of the open section
char cmd[kCmdMax];  // the instruction being collected (not terminated)
int nlen = 0;       // its length
int ncmd = 0;       // command letters seen in it (0 or 1)

// An alphabet a definition may name: a registered one, or the instructions.
bool usable(int a) { return a == 7 || (a >= 1 && a <= 6 && a <= g_ivray.nalfct); }

bool number_char(int c) {
  return c == 'X' || c == 'x' || c == '.' || c == '-' || (c >= '0' && c <= '9');
}

void append(int c) {
  if (nlen < kCmdMax) {
    cmd[nlen++] = static_cast<char>(c);
  } else {
    cmd[kCmdMax - 1] = static_cast<char>(c);
  }
}

// Moves the text position by d along the base line.
void advance(float d) {
  g_xvray.xtxpos += d * g_xvray.xcosan;
  g_xvray.ytxpos -= d * g_xvray.xsinan;
}

// The text position at distance d from the text start along the base line.
void from_start(float d) {
  g_xvray.xtxpos = g_xvray.xtxst + d * g_xvray.xcosan;
  g_xvray.ytxpos = g_xvray.ytxst - d * g_xvray.xsinan;
}

float pitch_cell() {
  const Xvray &xv = g_xvray;
  return xv.xpitch * xv.xlnhgt * xv.xwdcur * static_cast<float>(g_ivray.nchhgt - 1);
}

// One or two lines from register n to the text position, at f times the
// height above the base line (negative: below) for each line i.
void text_line(int n, float f, int lines) {
  const Ivray &iv = g_ivray;
  const Xvray &xv = g_xvray;
  const float h = static_cast<float>(iv.nchhgt);
  const float sn = xv.xsinan, cs = xv.xcosan;
  const float r = g_fonts.xposrg[n];
  for (int i = 1; i <= lines; ++i) {
    const float s = f * h * static_cast<float>(i) + xv.xvshft + xv.xbloff;
    const float x1 = xv.xtxst + r * cs - s * sn;
    const float y1 = xv.ytxst - r * sn - s * cs;
    const float x2 = xv.xtxpos - xv.xchgap * cs - s * sn;
    const float y2 = xv.ytxpos + xv.xchgap * sn - s * cs;
    lineqq(nintqq(x1) - iv.nxorig, nintqq(y1) - iv.nyorig, nintqq(x2) - iv.nxorig,
           nintqq(y2) - iv.nyorig);
  }
}

// A marker symbol in a cell of one character height.
void text_symbol(int n) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  const float h = static_cast<float>(iv.nchhgt);
  const int size = iv.nsymsz;
  const float rot = xv.xsymrt;
  iv.nsymsz = iv.nchhgt;
  xv.xsymrt = static_cast<float>(iv.nangle);
  const float r = h / 2.0f;
  const float v = xv.xvshft + xv.xbloff;
  const int x = nintqq(r * xv.xcosan + xv.xtxpos - (r + v) * xv.xsinan);
  const int y = nintqq(xv.ytxpos - r * xv.xsinan - (r + v) * xv.xcosan);
  dsymbl(n, x - iv.nxorig, y - iv.nyorig);
  iv.nsymsz = size;
  xv.xsymrt = rot;
}

}  // namespace

int smixal(int c, int *ncralf) {
  Ivray &iv = g_ivray;
  const Fonts &ft = g_fonts;
  if (iv.imixal == 0) return 0;
  if (iv.imixac == 0) {
    for (int i = 1; i <= 6; ++i) {
      if (ft.imxalf[i] > 0 && ft.imxbeg[i] == c && usable(ft.imxalf[i])) {
        *ncralf = ft.imxalf[i];
        iv.imixac = 1;
        ntemp = ft.imxend[i];
        if (*ncralf == 7) {
          nlen = 0;
          ncmd = 0;
        }
        return 1;
      }
    }
    return 0;
  }
  if (c == ntemp) {
    iv.imixac = 0;
    if (*ncralf == 7 && nlen > 0) inscmd(cmd, nlen);
    *ncralf = iv.nalfrt;
    return 1;
  }
  if (*ncralf != 7) return 0;  // drawn in the section's alphabet
  if (c == ' ') return 1;
  if (!number_char(c)) {
    ncmd += 1;
    if (ncmd > 1) {
      inscmd(cmd, nlen);
      nlen = 0;
      ncmd = 1;
    }
  }
  append(c);
  return 1;
}

void inscmd(char *data, int len) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  if (data == nullptr || len < 1) return;
  len = std::min(len, kCmdMax);
  for (int i = 0; i < 2 && i < len; ++i) {
    if (data[i] >= 'a' && data[i] <= 'z') data[i] = static_cast<char>(data[i] - 'a' + 'A');
  }
  const std::string text(data, static_cast<size_t>(len));
  auto warn = [&text](int n) { warnc1(n, text.c_str()); };

  // The form of the instruction: no number, the X form, or a number.
  enum class Form { None, X, Number } form = Form::None;
  double value = 0.0;
  bool real = false;
  if (len >= 2 && data[1] == 'X') {
    form = Form::X;
  } else if (len >= 2) {
    form = Form::Number;
    double whole = 0.0, frac = 0.0, scale = 1.0;
    bool negative = false;
    for (int i = 1; i < len; ++i) {
      const char ch = data[i];
      if (ch >= '0' && ch <= '9') {
        const int d = ch - '0';
        if (real) {
          scale /= 10.0;
          frac += d * scale;
        } else {
          whole = whole * 10.0 + d;
        }
      } else if (ch == '.') {
        real = true;
        frac = 0.0;
        scale = 1.0;
      } else if (ch == '-') {
        negative = true;
      } else {
        warn(43);
        return;
      }
    }
    value = whole + frac;
    if (negative) value = -value;
    value = std::clamp(value, -kLimit, kLimit);
  }
  // The number of an integer command: a default without a number, warning
  // 45 for a real number or the X form.
  int n = 0;
  auto integer = [&](int dflt) {
    if (form == Form::None) {
      n = dflt;
      return true;
    }
    if (form == Form::X || real) {
      warn(45);
      return false;
    }
    n = static_cast<int>(value);
    return true;
  };
  auto in_register_range = [&]() {
    if (n < 1 || n > 20) {
      warn(44);
      return false;
    }
    return true;
  };

  const float h = static_cast<float>(iv.nchhgt);
  const float h0 = static_cast<float>(iv.nhgtst);
  const float V = static_cast<float>(value);
  switch (data[0]) {
    case 'A':
      if (form == Form::X) {
        warn(43);  // the X form has no value here
        return;
      }
      advance((form == Form::None ? 1.0f : V) * h);
      break;
    case 'C':
      if (!integer(1)) return;
      salfpa(iv.nalfrt);
      advance(static_cast<float>(n) * xv.xchgap);
      break;
    case 'D':
    case 'U': {
      const float sign = data[0] == 'D' ? -1.0f : 1.0f;
      if (form == Form::X) {
        xv.xvshft = 0.0f;
      } else {
        const float v = form == Form::None ? 1.0f : V;
        xv.xvshft = sign * std::fabs(v) * (v > 0.0f ? h0 : h);
      }
      break;
    }
    case 'E':
    case 'I':
      if (form == Form::Number) {
        warn(43);
        return;
      }
      if (form == Form::X) {
        xv.xvshft = 0.0f;
        height(iv.nhgtst);
      } else {
        xv.xvshft += data[0] == 'E' ? 0.75f * h : -0.35f * h;
        height(nintqq(0.6f * h));
      }
      break;
    case 'R':
      if (form != Form::None) {
        warn(43);
        return;
      }
      xv.xvshft = 0.0f;
      height(iv.nhgtst);
      break;
    case 'F': {
      if (!integer(1)) return;
      float w;
      if (iv.ifxpit != 0) {
        w = pitch_cell();
      } else {
        salfpa(iv.nalfrt);
        w = xv.xglyw * static_cast<float>(iv.nchwid);
      }
      advance(static_cast<float>(n) * w);
      break;
    }
    case 'G':
      if (!integer(1) || !in_register_range()) return;
      from_start(g_fonts.xposrg[n]);
      break;
    case 'P': {
      if (!integer(1) || !in_register_range()) return;
      const float dx = xv.xtxpos - xv.xtxst, dy = xv.ytxpos - xv.ytxst;
      g_fonts.xposrg[n] = std::sqrt(dx * dx + dy * dy);
      break;
    }
    case 'T':
      if (!integer(0)) return;
      from_start(static_cast<float>(n));
      break;
    case 'H':
      if (form == Form::None) {
        height(nintqq(0.6f * h));
      } else if (form == Form::X) {
        height(iv.nhgtst);
      } else if (V > 0.0f) {
        height(nintqq(V * h));
      } else {
        height(nintqq(-V * h0));
      }
      break;
    case 'K':
      if (form == Form::X) {
        iv.ifxpit = 0;
      } else {
        iv.ifxpit = 1;
        xv.xpitch = form == Form::None ? 0.8f : V;
      }
      iv.nalfsl = 0;
      break;
    case 'L':
    case 'J':
    case 'V':
      if (iv.imeasr == 1) return;  // nothing at all while measuring
      if (!integer(1) || !in_register_range()) return;
      text_line(n, data[0] == 'V' ? 0.5f : -0.2f, data[0] == 'J' ? 2 : 1);
      break;
    case 'M':
      if (form == Form::X) {
        n = iv.nbsalf;
      } else if (!integer(1)) {
        return;
      }
      if (n < 1 || n > 6 || n > iv.nalfct) {
        warn(43);
        return;
      }
      iv.nalfrt = n;
      break;
    case 'O':
      if (form == Form::None) {
        xv.xbloff = h;
      } else if (form == Form::X) {
        xv.xbloff = 0.0f;
      } else {
        xv.xbloff = V * h;
      }
      break;
    case 'S':
      if (!integer(0)) return;
      if (n < 0 || n > 21) {
        warn(43);
        return;
      }
      salfpa(iv.nalfrt);
      if (iv.imeasr == 0) text_symbol(n);
      advance(h + xv.xchgap);
      break;
    case 'W':
      xv.xwdcur = form == Form::None ? 1.0f : (form == Form::X ? xv.xwidth : V);
      iv.nalfsl = 0;
      break;
    case 'Y':
      xv.xspcur = form == Form::None ? 0.0f : (form == Form::X ? xv.xchspc : V);
      iv.nalfsl = 0;
      break;
    case 'Z':
      if (form == Form::None) {
        xv.xslcur = 0.0f;
      } else if (form == Form::X) {
        xv.xslcur = xv.xslant;
      } else if (V < -60.0f || V > 60.0f) {
        warn(43);
        return;
      } else if (std::fabs(V) < 0.5f) {
        xv.xslcur = 0.0f;
      } else {
        xv.xslcur = 1.0f / std::tan((90.0f - V) * kPi / 180.0f);
      }
      break;
    default:
      warn(46);
      return;
  }
}
