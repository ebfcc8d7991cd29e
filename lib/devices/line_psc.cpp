// PostScript output: a level 1 file with a fixed prolog of procedures and a
// body of short procedure calls.
//
// Body coordinates are integers in device units (origin lower left, y
// upwards); the prolog's cm converts them to points and its scale command
// applies the scaling factor. Body lines are at most 80 characters and go
// through qpsbuf; the prolog is written line by line straight to the file.
//   u   x y               new path, move to the point
//   d   x y               line to the point
//   p                     stroke
//   f   r g b             colour (0..255)
//   e   x y w v r g b     filled rectangle
//   sec x y r1 r2 a a2 r g b   filled ring sector
//   c   i x y a           character i centred at (x, y), turned by a degrees
//   font s h, text Name x y a c1, ReEncodeSmall base new vector
// with showpage, copypage and erasepage for the pages. GermanVec maps the
// codes 127..177 of the national characters to their glyph names.
#include <cstdio>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

constexpr int kMaxPoints = 50;
constexpr double kPointsPerUnit = 0.14226378;  // the prolog's cm

// Polyline encoder state: the held points, their count and the last point
// of the previous polyline.
int g_px[kMaxPoints];
int g_py[kMaxPoints];
int g_count = 0;
int g_lastx = 0;
int g_lasty = 0;

// The procedures of the prolog, after its comment lines.
const char kProcedures[] =
    "2 setlinecap 2 setlinejoin\n"
    "/cm {0.14226378 mul} def /rgb {255 div} def /lc 1 string def\n"
    "/u  { /y exch cm def /x exch cm def newpath  x y moveto } def\n"
    "/d  { /y exch cm def /x exch cm def x y lineto } def\n"
    "/p  { stroke } def\n"
    "/e { /b exch rgb def /g exch rgb def\n"
    " /r exch rgb def /v exch cm def /w exch cm def /y exch cm def\n"
    " /x exch cm def gsave r g b setrgbcolor newpath x y moveto\n"
    " w y lineto w v lineto x v lineto closepath fill grestore } def\n"
    "/f { /b exch rgb def /g exch rgb def\n"
    " /r exch rgb def r g b setrgbcolor } def\n"
    "/text { /c1 exch def /a exch def /y exch cm def /x exch cm def\n"
    " /Name exch def gsave x y moveto x y translate a rotate c1 0 gt\n"
    " { Name stringwidth 2 div neg exch 2 div neg exch rmoveto }\n"
    " {} ifelse Name show grestore } def /font { /h exch def\n"
    " /s exch def s findfont h scalefont setfont } def\n"
    "/c { /a exch def /y exch cm def /x exch cm def /i exch def\n"
    " gsave x y moveto x y translate a rotate lc 0 i put lc\n"
    " stringwidth 2 div neg exch 2 div neg exch rmoveto lc show\n"
    " grestore } def\n"
    "/sec { /b exch rgb def /g exch rgb def /r exch rgb def\n"
    " /a2 exch def /a exch def /r2 exch cm def /r1 exch cm def\n"
    " /y exch cm def /x exch cm def gsave r g b setrgbcolor newpath\n"
    " x y r1 a a2 arc x y r2 a2 a arcn closepath fill grestore } def\n"
    "/Reencsmalldict 12 dict def\n"
    "/ReEncodeSmall\n"
    "{ Reencsmalldict begin\n"
    "  /NewCodesAndNames exch def\n"
    "  /NewFontName exch def\n"
    "  /BaseFontName exch def\n"
    "  /BaseFontDict\n"
    "  BaseFontName findfont def\n"
    "  /NewFont BaseFontDict\n"
    "  maxlength dict def\n"
    "  BaseFontDict\n"
    "  { exch dup /FID ne\n"
    "    { dup /Encoding eq\n"
    "      { exch dup length array copy\n"
    "        NewFont 3 1 roll put\n"
    "      }\n"
    "      { exch NewFont 3 1 roll put\n"
    "      } ifelse\n"
    "      }\n"
    "      {pop pop} ifelse\n"
    "    } forall\n"
    "    NewFont\n"
    "    /FontName NewFontName put\n"
    "    NewCodesAndNames aload pop\n"
    "    NewCodesAndNames\n"
    "    length 2 idiv\n"
    "    { NewFont /Encoding get\n"
    "    3 1 roll put  } repeat\n"
    "    NewFontName NewFont\n"
    "    definefont pop end } def\n"
    " /GermanVec [ 8#177 /Adieresis\n"
    " 8#200 /Odieresis 8#201 /Udieresis 8#202 /adieresis\n"
    " 8#203 /odieresis 8#204 /udieresis 8#205 /germandbls\n"
    " 8#206 /Aring     8#207 /Oslash    8#210 /AE\n"
    " 8#211 /aring     8#212 /oslash    8#213 /ae\n"
    " 8#214 /Ntilde    8#215 /ntilde    8#216 /Ccedilla\n"
    " 8#217 /ccedilla  8#220 /Edieresis 8#221 /Idieresis\n"
    " 8#222 /edieresis 8#223 /idieresis 8#224 /Aacute\n"
    " 8#225 /Eacute    8#226 /Iacute    8#227 /Oacute\n"
    " 8#230 /Uacute    8#231 /aacute    8#232 /eacute\n"
    " 8#233 /iacute    8#234 /oacute    8#235 /uacute\n"
    " 8#236 /Agrave    8#237 /Egrave    8#240 /Igrave\n"
    " 8#241 /Ograve    8#242 /Ugrave    8#243 /agrave\n"
    " 8#244 /egrave    8#245 /igrave    8#246 /ograve\n"
    " 8#247 /ugrave      8#250 /Acircumflex 8#251 /Ecircumflex\n"
    " 8#252 /Icircumflex 8#253 /Ocircumflex 8#254 /Ucircumflex\n"
    " 8#255 /acircumflex 8#256 /ecircumflex 8#257 /icircumflex\n"
    " 8#260 /ocircumflex 8#261 /ucircumflex ] def\n";

// v + 0.5 truncated toward zero, saturated into the int range (NaN gives 0).
inline int rnd(float v) { return trunc_int(static_cast<double>(v) + 0.5); }

// Writes the held points as one stroked path: "%5d %5d u " with the first
// point, "%5d %5d d " with each further one, then "p ".
void write_path() {
  char text[kMaxPoints * 26 + 4];
  char *p = text;
  for (int i = 0; i < g_count; ++i) {
    p = put5d(p, g_px[i]);
    *p++ = ' ';
    p = put5d(p, g_py[i]);
    *p++ = ' ';
    *p++ = i == 0 ? 'u' : 'd';
    *p++ = ' ';
  }
  *p++ = 'p';
  *p++ = ' ';
  qpsbuf(text, static_cast<int>(p - text));
}

}  // namespace

void inipsc(FILE *fp) {
  g_count = 0;
  g_lastx = 0;
  g_lasty = 0;
  if (!fp) return;
  const Ivray &iv = g_ivray;
  const Xvray &xv = g_xvray;
  const bool turned = iv.nxpage > iv.nypage && iv.ipgmod != 2;
  int ox = 150, oy = 200;
  if (iv.ihworf == 1) {
    ox = 2 * iv.nhworx;
    oy = 2 * iv.nhwory;
  }
  const float w = xv.xscale * xv.xsfact * static_cast<float>(iv.nxpage);
  const float h = xv.xscale * xv.xsfact * static_cast<float>(iv.nypage);
  const double f = kPointsPerUnit;
  std::fputs("%!PS-Adobe-2.0\n", fp);
  std::fputs("%%BoundingBox: ", fp);
  const double x2 = static_cast<double>(static_cast<float>(ox) + (turned ? h : w));
  const double y2 = static_cast<double>(static_cast<float>(oy) + (turned ? w : h));
  std::fprintf(fp, " %10.2f %10.2f %10.2f %10.2f\n", ox * f, oy * f, x2 * f, y2 * f);
  std::fprintf(fp, "%%%%Creator: KORVAL  %4.1f %s\n", static_cast<double>(getver()),
               turned ? "L" : "P");
  const char *date = dddate();
  const char *time = ddtime();
  std::fprintf(fp, "%%%%CreationDate: %s , %s\n", date, time);
  std::fputs("%%EndComments\n", fp);
  std::fputs(kProcedures, fp);
  const double sf = xv.xsfact;
  if (iv.ihworf == 1) {
    std::fprintf(fp, "%5d cm %5d %s %10.6f%10.6f scale\n", 2 * iv.nhworx, 2 * iv.nhwory,
                 "cm translate 5 cm setlinewidth", sf, sf);
  } else {
    std::fprintf(fp, "  150 cm   200 cm translate 5 cm setlinewidth %10.6f%10.6f scale\n", sf, sf);
  }
  if (iv.idevic == 502 && iv.iscren != 2) {
    const int a = rnd(xv.xscale * static_cast<float>(iv.nypage));
    const int b = rnd(xv.xscale * static_cast<float>(iv.nxpage));
    if (turned) {
      std::fprintf(fp, "0 0 %d %d 0 0 0 e \n", a, b);
    } else {
      std::fprintf(fp, "0 %d %d 0 0 0 0 e \n", a, b);
    }
  }
  // The prolog goes straight to the file; a failed write is reported as
  // the line buffer reports its own.
  if (std::ferror(fp)) qqsfai();
}

void drwpsc(float x, float y, int ipen) {
  if (ipen == 2) {
    if (g_count == 0) {
      g_px[0] = g_lastx;
      g_py[0] = g_lasty;
      g_count = 1;
    }
    g_px[g_count] = rnd(x);
    g_py[g_count] = rnd(y);
    if (++g_count == kMaxPoints) {
      write_path();
      g_px[0] = g_px[kMaxPoints - 1];
      g_py[0] = g_py[kMaxPoints - 1];
      g_count = 1;
    }
  } else if (ipen == 3) {
    if (g_count > 0) write_path();
    g_px[0] = rnd(x);
    g_py[0] = rnd(y);
    g_count = 1;
  } else if (ipen == 999) {
    if (g_count > 0) {
      write_path();
      g_lastx = g_px[g_count - 1];
      g_lasty = g_py[g_count - 1];
      g_count = 0;
    }
  }
}
