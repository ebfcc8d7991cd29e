// PostScript printer fonts, character spacing and national shift characters.
//
// psfont selects one of the printer-resident fonts for the base alphabet of
// later texts, with the character widths of fontdata.h for the spacing, and
// has the prolog re-encode it as name-German, whose codes 127..177 are the
// national characters. The other alphabets stay stroke fonts (the complex
// set). chaspc sets the extra gap between characters, eushft the shift
// characters through which a text writes national characters.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/blocks.h"
#include "text/fontdata.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

constexpr int kNameMax = 30;  // characters of a font name that are kept

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the first 30 characters of a equal b, case aside.
bool same_name(const char *a, const char *b) {
  int i = 0;
  for (; i < kNameMax && a[i] != '\0'; ++i) {
    if (b[i] == '\0' || ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return b[i] == '\0';
}

// Width of code 32..133 in width table t (1-based).
int table_width(int t, int code) {
  const uint16_t word = kPsWidths[t - 1][(code - 32) / 2];
  return (code % 2 == 0) ? (word >> 8) & 0xFF : word & 0xFF;
}

// The base letter of each national code 127..177, in code order.
const char kBaseLetters[] =
    "AOUaous"
    "AOAaoa"
    "Nn"
    "CcEIei"
    "AEIOUaeiou"
    "AEIOUaeiou"
    "AEIOUaeiou";

void put(const std::string &token) { qpsbuf(token.c_str(), static_cast<int>(token.size())); }

}  // namespace

std::string qqpsnm(const char *name) {
  std::string out = "(";
  for (const char *p = name; p != nullptr && *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += "\\040";
    } else if (c > ' ' && c < 127) {
      out += static_cast<char>(c);
    }
  }
  out += ")";
  return out;
}

int qqpssz(int nh) {
  // A size of 0 would make the printer's string widths divide by zero.
  const int n = trunc_int(g_xvray.xscale * static_cast<float>(nh) / 4.0f);
  return n < 1 ? 1 : n;
}

void psfont(const char *cfont) {
  Ivray &iv = g_ivray;
  Fonts &ft = g_fonts;
  const bool level_ok = chkini("psfont") == 0;
  if (!is_postscript(iv.idevic)) {
    warnin(49);
    return;
  }
  if (cfont == nullptr) cfont = "";
  int nr = 0;
  for (int i = 0; i < kPsFontCount; ++i) {
    if (same_name(cfont, kPsFontNames[i])) {
      nr = i + 1;
      break;
    }
  }
  int table;
  if (nr != 0) {
    std::snprintf(ft.cpsfnt, sizeof ft.cpsfnt, "%s", kPsFontNames[nr - 1]);
    table = kPsFontWidthTable[nr - 1];
  } else {
    if (iv.iunmsg != 0 && g_control.ifpmsg != nullptr) {
      std::fprintf(g_control.ifpmsg, " <<<< Warning: %s is not a standard font!\n", cfont);
    }
    std::snprintf(ft.cpsfnt, sizeof ft.cpsfnt, "%.*s", kNameMax, cfont);
    table = 1;  // the widths of Times-Roman
  }

  // The complex stroke fonts serve the other alphabets.
  complx();

  if (table <= 0 || table > kPsWidthTableCount) {
    for (int k = 1; k <= 146; ++k) ft.ipswid[k] = static_cast<int16_t>(kPsFixedWidth);
  } else {
    for (int code = 32; code <= 133; ++code) {
      ft.ipswid[code - 31] = static_cast<int16_t>(table_width(table, code));
    }
    auto width = [&ft](char letter) { return static_cast<int>(ft.ipswid[letter - 31]); };
    for (int code = 134; code <= 177; ++code) {
      ft.ipswid[code - 31] = static_cast<int16_t>(width(kBaseLetters[code - 127]));
    }
    ft.ipswid[136 - 31] = static_cast<int16_t>(width('A') / 2 + width('E'));      // AE
    ft.ipswid[139 - 31] = static_cast<int16_t>(width('e') + 2 * width('a') / 3);  // ae
  }

  // The prolog re-encodes the font with the national characters and selects
  // it at the current height. Before a plot there is no stream to write to.
  if (level_ok && g_control.ifpplt != nullptr) {
    const std::string name = qqpsnm(ft.cpsfnt);
    std::string german = ft.cpsfnt;
    german += "-German";
    const std::string gname = qqpsnm(german.c_str());
    put(name + " ");
    put(gname + " ");
    put("GermanVec ReEncodeSmall ");
    put(gname + " ");
    char size[32];
    const int len = std::snprintf(size, sizeof size, "%5d font ", qqpssz(iv.nchhgt));
    qpsbuf(size, len);
  }
  std::strncat(ft.cpsfnt, "-German", sizeof ft.cpsfnt - std::strlen(ft.cpsfnt) - 1);
  iv.ipsfnt = 1;
}

void chaspc(float x) {
  chkini("chaspc");
  // The spacing goes into every character position: it must be a number.
  if (!std::isfinite(x)) {
    warnin(2);
    return;
  }
  g_xvray.xchspc = x;
}

void eushft(const char *cnat, const char *cshift) {
  Fonts &ft = g_fonts;
  chkini("eushft");
  if (g_ivray.ieushf != 1) {
    for (int g = 1; g <= 7; ++g) ft.ieuchr[g] = 0;
  }
  const int group = jqqind("GERM+DANI+SPAN+FREN+ACUT+GRAV+CIRC", 7, cnat ? cnat : "");
  if (group == 0) return;
  const int c = cshift ? static_cast<unsigned char>(cshift[0]) : 0;
  for (int g = 1; g <= 7; ++g) {
    if (g != group && ft.ieuchr[g] == c) {
      warnin(57);
      return;
    }
  }
  ft.ieuchr[group] = c;
  g_ivray.ieushf = 1;
}
