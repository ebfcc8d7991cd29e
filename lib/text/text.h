// Internal routines of the text family: the text core, the stroke-font
// alphabets and glyphs, the mixed and instruction alphabets and the helpers
// of the PostScript printer fonts. The user routines of the family (messag,
// nlmess, height, angle, koralf, complx, psfont, chaspc, eushft) are declared
// in korval.h.
#pragma once

#include <string>

#include "korval.h"

// ---------------------------------------------------------------------------
// Text output (messag.cpp)
// ---------------------------------------------------------------------------
// Draws a text with its upper-left corner at (nx, ny); (999, 999) continues
// at the end of the previous text. No justification.
void qqmess(const char *ctext, int nx, int ny);
// Draws a text with its own angle and height, restoring both afterwards. A
// text at (999, 999) is drawn at (1000, 999), never as a continuation.
void dtext(const char *ctext, int nx, int ny, int nang, int nh);
// Draws the number x with ndig decimals (the form of fcha) at (nx, ny).
void dnumqq(float x, int ndig, int nx, int ny);
// Replaces each shift pair of the national characters by its code 127..177,
// in place.
void strsft(char *text);

// ---------------------------------------------------------------------------
// Stroke-font sets (koralf.cpp): each registers one alphabet.
// ---------------------------------------------------------------------------
void lcomro();  // complex Roman
void lcomgr();  // complex Greek
void lcmath();  // mathematical symbols
void lcomit();  // complex italic
void lcital();  // the first alphabet again (drawn with italic shear)
void lcomsc();  // script
void lcomcy();  // Cyrillic

// ---------------------------------------------------------------------------
// Alphabets and glyphs (alfcha.cpp)
// ---------------------------------------------------------------------------
// Starts a new stroke font of type ntype with no alphabets registered.
void lcinit(int ntype);
// Registers the next alphabet: npts coordinate words (positive: packed x/y
// words in ix; negative: separate x and y words; 0: the first alphabet's
// coordinates), nk stroke-index words (0: the first alphabet's) and the
// number of characters.
void lcsets(const short *ix, const short *iy, int npts, const short *ik, int nk, int nchars);
// Selects alphabet ialf and computes its scale factors (cached).
void salfpa(int ialf);
// Draws character code c (0..255) at the text position and advances it.
void alfcha(int c);
// Maps the character index k of the current special alphabet to its glyph;
// *ifb = 1 when the character is drawn from the base alphabet.
void gcspec(int *k, int *ifb);
// Reads the stroke header at word s + *icur of the selected stroke table.
void gconpa(int s, int *icur, float scale, int *ifirst, int *npts, float *dx, float *dy);
// Advance width of the glyph record of nwords words at word s.
float gmxcln(int nwords, int s, float scale);
// Draws one stroke of a glyph.
void alfcon(const short *px, const short *py, int npts, float dx, float dy, float sw, float sh);
// Draws one outline stroke of a filled glyph and collects its points in
// xshdpt/yshdpt after the *npos points already there.
void shdcon(const short *px, const short *py, int npts, float dx, float dy, float sw, float sh,
            int *npos);

// ---------------------------------------------------------------------------
// Mixed alphabets and the instruction alphabet (smixal.cpp)
// ---------------------------------------------------------------------------
// 1 when character c was consumed by a mixed or instruction alphabet, else 0
// (then it is drawn in alphabet *ncralf).
int smixal(int c, int *ncralf);
// Executes the instruction data[0..len-1].
void inscmd(char *data, int len);

// ---------------------------------------------------------------------------
// PostScript printer fonts (psfont.cpp)
// ---------------------------------------------------------------------------
// A font name as a PostScript string literal with its parentheses: only
// printable ASCII, "(", ")" and "\" escaped, a blank written as \040 so the
// literal stays one token.
std::string qqpsnm(const char *name);
