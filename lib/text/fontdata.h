// Static font data of the library: the stroke-font tables and the character
// widths of the standard PostScript printer fonts.
//
// The tables are generated (tools/fontgen/, see its README) and committed;
// the build never runs the generators.
//
// Stroke fonts. Each alphabet has
//   - a coordinate table: one word per point, low byte x, high byte y, both
//     signed 8-bit font units, x along the base line, y upwards from it;
//   - a stroke-index table: one glyph record per character from code 33 on,
//     in code order (special alphabets: in the order of their glyph index).
//     Word 0 of a record is its length n in words, this word included; then
//     one entry per stroke until n words are used: the point count c and the
//     1-based number of the stroke's first point in the coordinate table;
//     when c is negative the stroke has -c points and a third word follows,
//     an offset packed like a point, which is added to every point of the
//     stroke after scaling by 0.5 (stroked glyphs) or 2.0 (filled glyphs);
//   - a character count: the alphabet covers codes 32 .. 31 + count.
// The word counts are the sizes of the arrays.
// Layout: the simple glyphs sit in a 6-unit cell that carries its own
// spacing. The complex glyphs start at x = 0 (italic and script: their ink at
// or above the base line; tails below it may reach left), since a character
// advances by its largest x plus the alphabet's gap alone; their punctuation
// stands on the base line, the tails of comma and semicolon below it.
#ifndef KORVAL_FONTDATA_H
#define KORVAL_FONTDATA_H

#include <cstdint>

// Simple base font, 6 by 7 units: codes 33..133.
extern const int16_t kSimpleBaseCoords[];
extern const int kSimpleBaseCoordWords;
extern const int16_t kSimpleBaseStrokes[];
extern const int kSimpleBaseStrokeWords;
extern const int kSimpleBaseChars;

// Simple Greek, 6 by 7 units: A..Z and a..z. It has no coordinate table of
// its own: kSimpleGreekCoords is kSimpleBaseCoords, and its strokes use
// points of that table beyond the ones the base glyphs use.
extern const int16_t *const kSimpleGreekCoords;
extern const int kSimpleGreekCoordWords;
extern const int16_t kSimpleGreekStrokes[];
extern const int kSimpleGreekStrokeWords;
extern const int kSimpleGreekChars;

// Complex Roman, 20 by 21 units: codes 33..177 (the national letters on
// 127..177 included).
extern const int16_t kComplexRomanCoords[];
extern const int kComplexRomanCoordWords;
extern const int16_t kComplexRomanStrokes[];
extern const int kComplexRomanStrokeWords;
extern const int kComplexRomanChars;

// Complex Greek, 20 by 21 units: A..Z and a..z.
extern const int16_t kComplexGreekCoords[];
extern const int kComplexGreekCoordWords;
extern const int16_t kComplexGreekStrokes[];
extern const int kComplexGreekStrokeWords;
extern const int kComplexGreekChars;

// Mathematical symbols, 20 by 21 units: on A..Z and a..z.
extern const int16_t kMathSymbolCoords[];
extern const int kMathSymbolCoordWords;
extern const int16_t kMathSymbolStrokes[];
extern const int kMathSymbolStrokeWords;
extern const int kMathSymbolChars;

// Complex italic, 20 by 21 units: a..z, then the codes 130..132.
extern const int16_t kComplexItalicCoords[];
extern const int kComplexItalicCoordWords;
extern const int16_t kComplexItalicStrokes[];
extern const int kComplexItalicStrokeWords;
extern const int kComplexItalicChars;

// Script, 20 by 21 units: A..Z, a..z, then the codes 127..133.
extern const int16_t kScriptCoords[];
extern const int kScriptCoordWords;
extern const int16_t kScriptStrokes[];
extern const int kScriptStrokeWords;
extern const int kScriptChars;

// Cyrillic, 20 by 21 units: on $ % &, < = >, A..^ and a..~.
extern const int16_t kCyrillicCoords[];
extern const int kCyrillicCoordWords;
extern const int16_t kCyrillicStrokes[];
extern const int kCyrillicStrokeWords;
extern const int kCyrillicChars;

// PostScript printer fonts: the 35 standard names in table order, the width
// table of each (1-based, 0 = the fixed width kPsFixedWidth), and the width
// tables: widths of the codes 32..133, two unsigned 8-bit widths per word,
// the high byte for the even code and the low byte for the code after it.
// A width is the advance width in thousandths of the em times 9/64.
constexpr int kPsFontCount = 35;
constexpr int kPsWidthTableCount = 25;
constexpr int kPsWidthWords = 51;
extern const char *const kPsFontNames[kPsFontCount];
extern const int kPsFontWidthTable[kPsFontCount];
extern const int kPsFixedWidth;
extern const uint16_t kPsWidths[kPsWidthTableCount][kPsWidthWords];

#endif  // KORVAL_FONTDATA_H
