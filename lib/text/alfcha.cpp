// Alphabets and glyphs: the table of the registered alphabets of the current
// stroke font, the choice of an alphabet and its scale factors for the
// current height, the mapping of special alphabets to their glyphs, and the
// drawing of one character as strokes, as a filled outline or as one
// character of a PostScript printer font.
//
// A glyph record of a stroke table is [n, c1, p1, (o1), c2, p2, (o2), ...]:
// n words in all, then per stroke its point count c and its first point p
// (1-based) in the coordinate table; a negative count announces an offset
// word o, packed like a point, that moves the whole stroke. Points are words
// with x in the low byte and y in the high byte (signed), or, for alphabets
// registered with a negative point count, separate x and y words.
#include <algorithm>
#include <cmath>

#include "core/blocks.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

// The tables of one registered alphabet.
struct AlphabetTables {
  const short *x = nullptr;  // coordinate words (x words when not packed)
  const short *y = nullptr;  // y words (the same table when packed)
  const short *k = nullptr;  // stroke-index words
  int ncoord = 0;            // coordinate words available
  int nstroke = 0;           // stroke-index words available
  int packed = 1;            // 1 = two signed bytes per coordinate word
};

AlphabetTables g_alf[7];  // alphabets 1..6

// The tables of the selected alphabet (salfpa).
const short *nxptr = nullptr;
const short *nyptr = nullptr;
const short *nkptr = nullptr;
int nbopt = 1;
int nkwords = 0;
int ncwords = 0;

bool registered(int a) { return a >= 1 && a <= g_ivray.nalfct && a <= 6; }

// Moves the text position by d along the base line.
void advance(float d) {
  g_xvray.xtxpos += d * g_xvray.xcosan;
  g_xvray.ytxpos -= d * g_xvray.xsinan;
}

// The fixed-pitch cell of the current height and width factor.
float pitch_cell() {
  const Xvray &xv = g_xvray;
  return xv.xpitch * xv.xlnhgt * xv.xwdcur * static_cast<float>(g_ivray.nchhgt - 1);
}

// Glyph point i of the selected tables.
void glyph_point(const short *px, const short *py, int i, float *gx, float *gy) {
  if (nbopt == 1) {
    int lo, hi;
    gbyt01(px[i], &lo, &hi);
    *gx = static_cast<float>(lo);
    *gy = static_cast<float>(hi);
  } else {
    *gx = static_cast<float>(px[i]);
    *gy = static_cast<float>(py[i]);
  }
}

// Page point of a glyph point: base line raised by the vertical shift,
// slant and italic shear applied, turned by the text angle.
void page_point(float gx, float gy, float dx, float dy, float sw, float sh, float *x, float *y) {
  const Xvray &xv = g_xvray;
  const float v = xv.xvshft + xv.xbloff;
  const float bx = xv.xtxpos - v * xv.xsinan;
  const float by = xv.ytxpos - v * xv.xcosan;
  const float Y = (dy + gy) * sh;
  float X = (dx + gx) * sw + Y * xv.xslcur;
  if (g_ivray.iitalc == 1) X += Y / xv.xitshr;
  *x = bx + X * xv.xcosan - Y * xv.xsinan;
  *y = by - X * xv.xsinan - Y * xv.xcosan;
}

// Word offset of the record of glyph k (k >= 2) in the selected stroke
// table, or -1 when the table ends before it.
int record_start(int k) {
  int s = 0;
  for (int j = 0; j < k - 2; ++j) {
    if (s >= nkwords || nkptr[s] < 1) return -1;
    s += nkptr[s];
  }
  if (s >= nkwords || nkptr[s] < 1 || s + nkptr[s] > nkwords) return -1;
  return s;
}

// Whether the stroke header at word s + icur and its points lie inside the
// selected tables.
bool stroke_inside(int s, int icur) {
  const int j = s + icur;
  if (j + 1 >= nkwords) return false;
  const int c = nkptr[j];
  if (c < 0 && j + 2 >= nkwords) return false;
  const int count = c < 0 ? -c : c;
  const int first = nkptr[j + 1] - 1;
  return first >= 0 && first + count <= ncwords;
}

}  // namespace

void lcinit(int ntype) {
  Ivray &iv = g_ivray;
  Fonts &ft = g_fonts;
  iv.ipsfnt = 0;
  iv.nalfct = 0;
  iv.ncoorc = 0;
  iv.nstkct = 0;
  iv.nalfsl = 0;
  iv.ifntyp = ntype;
  for (int a = 1; a <= 6; ++a) {
    const bool plain = a == 1 || a == 2 || a == 4;
    if (ntype == 1 && plain) {
      ft.ialfwd[a] = 6;
      ft.ialfht[a] = 7;
      ft.xalfsp[a] = 0.0f;
    } else if (ntype == 2 && plain) {
      ft.ialfwd[a] = 12;
      ft.ialfht[a] = 13;
      ft.xalfsp[a] = 1.0f / 6.0f;
    } else if (ntype <= 10 || !(a == 1 || a == 4)) {
      ft.ialfwd[a] = 20;
      ft.ialfht[a] = 21;
      ft.xalfsp[a] = 0.25f;
    } else {
      ft.ialfwd[a] = 200;
      ft.ialfht[a] = 200;
      ft.xalfsp[a] = 0.2f;
    }
    ft.ialfbs[a] = 0;
    g_alf[a] = AlphabetTables{};
  }
  ft.ialfbs[1] = 1;
  ft.nalfch[1] = 102;
  ft.ialfsk[1] = 1;
  ft.ialfco[1] = 1;
  if (ntype != 7) ft.xalfsp[5] = 0.0f;
  g_xvray.xlnhgt = 1.4f;
  if (ntype == 1) {
    iv.nchwid = 6;
  } else if (ntype == 2) {
    iv.nchwid = 5;
  } else if (ntype > 10) {
    iv.nchwid = 60;
  } else {
    iv.nchwid = 9;
  }
  nxptr = nyptr = nkptr = nullptr;
  nkwords = ncwords = 0;
}

void lcsets(const short *ix, const short *iy, int npts, const short *ik, int nk, int nchars) {
  Ivray &iv = g_ivray;
  Fonts &ft = g_fonts;
  if (iv.nalfct < 0 || iv.nalfct >= 6) return;  // six alphabets at most
  const int a = iv.nalfct + 1;
  AlphabetTables &t = g_alf[a];
  const int ncoord = npts < 0 ? -npts : npts;
  if (npts != 0) {
    t.x = ix;
    t.y = iy;
    t.ncoord = ix && iy ? ncoord : 0;
    t.packed = npts > 0 ? 1 : 0;
  } else {
    t.x = g_alf[1].x;
    t.y = g_alf[1].y;
    t.ncoord = g_alf[1].ncoord;
    t.packed = g_alf[1].packed;
  }
  if (nk != 0) {
    t.k = ik;
    t.nstroke = ik && nk > 0 ? nk : 0;
  } else {
    t.k = g_alf[1].k;
    t.nstroke = g_alf[1].nstroke;
  }
  ft.ialfsk[a] = nk != 0 ? iv.nstkct : 0;
  ft.ialfco[a] = npts != 0 ? iv.ncoorc : 0;
  ft.nalfch[a] = nchars;
  iv.nalfct += 1;
  iv.ncoorc += ncoord;
  iv.nstkct += nk;
}

void salfpa(int ialf) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  const Fonts &ft = g_fonts;
  if (ialf == iv.nalfsl) return;
  if (ialf < 1 || ialf > 6) return;
  const float h = static_cast<float>(iv.nchhgt);
  const float wd = static_cast<float>(ft.ialfwd[ialf] > 0 ? ft.ialfwd[ialf] : 1);
  const float ht = static_cast<float>(ft.ialfht[ialf] > 0 ? ft.ialfht[ialf] : 1);
  xv.xglyw = (h - 1.0f) * xv.xwdcur / wd;
  xv.xglyh = (h - 1.0f) / ht;
  xv.xchgap = iv.ifxpit != 0 ? xv.xspcur * h : (ft.xalfsp[ialf] + xv.xspcur) * h;
  const AlphabetTables &t = g_alf[ialf];
  nxptr = t.x;
  nyptr = t.y;
  nkptr = t.k;
  nbopt = t.packed;
  nkwords = t.nstroke;
  ncwords = t.ncoord;
  iv.nstkof = ft.ialfsk[ialf];
  iv.nstkbs = 0;
  iv.nalfsl = ialf;
}

void gcspec(int *k, int *ifb) {
  const int a = g_ivray.ncralf;
  const int K = *k;
  *ifb = 0;
  if (a >= 1 && a <= 6 && g_fonts.ialfbs[a] == 1) return;
  if (a == 6) {
    if (K >= 5 && K <= 7) {
      *k = K - 3;
    } else if (K >= 29 && K <= 31) {
      *k = K - 24;
    } else if (K >= 34 && K <= 63) {
      *k = K - 26;
    } else if (K >= 66 && K <= 95) {
      *k = K - 28;
    } else if (K > 95) {
      *ifb = 1;
      *k = 32;
    } else {
      *ifb = 1;
    }
  } else if (a == 4 && g_ivray.ifntyp == 3) {
    if (K >= 66 && K <= 91) {
      *k = K - 64;
    } else if (K >= 99 && K <= 101) {
      *k = K - 71;
    } else {
      *ifb = 1;
    }
  } else {
    if (K >= 34 && K <= 59) {
      *k = K - 32;
    } else if (K >= 66 && K <= 91) {
      *k = K - 38;
    } else if (K > 95) {
      if (a == 5) {
        *k = K - 42;
      } else {
        *ifb = 1;
        *k = 32;
      }
    } else {
      *ifb = 1;
    }
  }
}

void gconpa(int s, int *icur, float scale, int *ifirst, int *npts, float *dx, float *dy) {
  const int j = s + *icur;
  int count = nkptr[j];
  *ifirst = nkptr[j + 1] + g_ivray.nstkbs - 1;
  *icur += 2;
  if (count < 0) {
    count = -count;
    int lo, hi;
    gbyt01(nkptr[j + 2], &lo, &hi);
    *dx = scale * static_cast<float>(lo);
    *dy = scale * static_cast<float>(hi);
    *icur += 1;
  } else {
    *dx = 0.0f;
    *dy = 0.0f;
  }
  *npts = count;
}

float gmxcln(int nwords, int s, float scale) {
  float m = 0.0f;
  if (g_ivray.ifntyp == 1 && g_ivray.nstkof == 0) {
    m = 6.0f;
  } else {
    int i = 1;
    while (i < nwords && stroke_inside(s, i)) {
      int first, count;
      float dx, dy;
      gconpa(s, &i, scale, &first, &count, &dx, &dy);
      for (int p = 0; p < count; ++p) {
        float gx, gy;
        glyph_point(nxptr + first, nyptr + first, p, &gx, &gy);
        m = std::max(m, dx + gx);
      }
    }
  }
  const float w = m * g_xvray.xglyw;
  if (g_ivray.ifxpit != 0) {
    // Centred in the fixed-pitch cell: the advance becomes the cell.
    const float cell = pitch_cell();
    const float c = (cell - w) / 2.0f;
    advance(c);
    return cell - c;
  }
  return w;
}

namespace {

// Draws the points of one stroke on the page (a move to the first, draws to
// the others) and hands each page point to also(x, y).
template <typename Also>
void stroke_points(const short *px, const short *py, int npts, float dx, float dy, float sw,
                   float sh, Also also) {
  for (int i = 0; i < npts; ++i) {
    float gx, gy, x, y;
    glyph_point(px, py, i, &gx, &gy);
    page_point(gx, gy, dx, dy, sw, sh, &x, &y);
    if (i == 0) {
      xmove(x, y);
    } else {
      xdraw(x, y);
    }
    also(x, y);
  }
}

}  // namespace

void alfcon(const short *px, const short *py, int npts, float dx, float dy, float sw, float sh) {
  stroke_points(px, py, npts, dx, dy, sw, sh, [](float, float) {});
}

void shdcon(const short *px, const short *py, int npts, float dx, float dy, float sw, float sh,
            int *npos) {
  Fonts &ft = g_fonts;
  const int before = *npos;
  int p = before;
  // The outline holds 200 points; the count goes on beyond them, so that the
  // caller knows the outline was cut.
  auto store = [&ft, &p](float x, float y) {
    ++p;
    if (p >= 1 && p <= 200) {
      ft.xshdpt[p] = x;
      ft.yshdpt[p] = y;
    }
  };
  stroke_points(px, py, npts, dx, dy, sw, sh, store);
  // Back to the last point of the outline before this stroke, which joins
  // the sub-outlines into one for the fill.
  if (before >= 2 && before <= 200) store(ft.xshdpt[before], ft.yshdpt[before]);
  *npos = p;
}

void alfcha(int c) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  const Fonts &ft = g_fonts;
  if (smixal(c, &iv.ncralf) == 1) return;
  const int a = iv.ncralf;
  if (!registered(a)) return;  // no font, or an alphabet that is not there
  int k = c - 31;
  iv.iitalc = 0;
  if (k < 1 || k > ft.nalfch[a]) k = 32;
  salfpa(a);
  if (a != 1) {
    if (a == 4 && iv.ifntyp != 7 && iv.ifntyp != 3) {
      iv.iitalc = 1;  // the base glyphs, sheared
    } else {
      int ifb = 0;
      gcspec(&k, &ifb);
      if (ifb == 1) {
        salfpa(1);
        if (k > ft.nalfch[1]) k = 32;
        if (a == 5 && iv.ifntyp != 7) {
          iv.iitalc = 1;
          // A gap between a joined script letter and a character that is not.
          if (iv.ialfbk == 0 && k != 1) advance(xv.xchgap);
        }
        if (a == 4 && iv.ifntyp == 3) iv.iitalc = 1;
      }
      iv.ialfbk = ifb;
    }
  }
  const float h = static_cast<float>(iv.nchhgt);
  float w = 0.0f;
  if (iv.ipsfnt != 0 && a == 1) {
    // A character of the printer font, centred in its advance width.
    if (iv.ifxpit != 0) {
      w = pitch_cell();
      xv.xchgap = xv.xspcur * h;
    } else {
      const int kk = std::min(std::max(k, 1), 146);
      const int size = trunc_int(h * xv.xscale / 4.0f);
      w = static_cast<float>(ft.ipswid[kk]) * static_cast<float>(size) / 40.0f;
      xv.xchgap = (0.1f + xv.xspcur) * h;
    }
    // On a 3-D plane or under the page transform the character cannot be
    // written; the text still advances by its width.
    if (iv.imeasr == 0 && iv.ipl3d == 0 && iv.ibtrf == 0) pschar(c, xv.xtxpos, xv.ytxpos, w);
  } else if (k == 1) {
    w = iv.ifxpit != 0 ? pitch_cell() : xv.xglyw * static_cast<float>(iv.nchwid);
  } else if (nkptr != nullptr && nxptr != nullptr) {
    const int s = record_start(k);
    if (s >= 0) {
      const int n = nkptr[s];
      const bool filled = iv.ifntyp > 10 && iv.nstkof == 0;
      const float scale = filled ? 2.0f : 0.5f;
      w = gmxcln(n, s, scale);
      if (iv.imeasr == 0) {
        int p = 0;
        int i = 1;
        while (i < n && stroke_inside(s, i)) {
          int first, count;
          float dx, dy;
          gconpa(s, &i, scale, &first, &count, &dx, &dy);
          if (filled) {
            shdcon(nxptr + first, nyptr + first, count, dx, dy, xv.xglyw, xv.xglyh, &p);
          } else {
            alfcon(nxptr + first, nyptr + first, count, dx, dy, xv.xglyw, xv.xglyh);
          }
        }
        // An outline cut at 200 points is drawn but not filled.
        if (filled && p <= 200) shdfll(p);
      }
    }
  }
  advance(w + xv.xchgap);
}
