// Stroke-font sets: the default set (the simple 6 by 7 base font with its
// Greek and the 20 by 21 special alphabets) and the complex set (20 by 21
// alphabets throughout). Each set is one lcinit followed by six alphabet
// registrations; the glyph tables are the generated ones of fontdata.h,
// registered with their real word counts.
#include "core/blocks.h"
#include "text/fontdata.h"
#include "core/kernel.h"
#include "text/text.h"

void lcomro() {
  lcsets(kComplexRomanCoords, kComplexRomanCoords, kComplexRomanCoordWords, kComplexRomanStrokes,
         kComplexRomanStrokeWords, kComplexRomanChars);
}

void lcomgr() {
  lcsets(kComplexGreekCoords, kComplexGreekCoords, kComplexGreekCoordWords, kComplexGreekStrokes,
         kComplexGreekStrokeWords, kComplexGreekChars);
}

void lcmath() {
  lcsets(kMathSymbolCoords, kMathSymbolCoords, kMathSymbolCoordWords, kMathSymbolStrokes,
         kMathSymbolStrokeWords, kMathSymbolChars);
}

void lcomit() {
  lcsets(kComplexItalicCoords, kComplexItalicCoords, kComplexItalicCoordWords,
         kComplexItalicStrokes, kComplexItalicStrokeWords, kComplexItalicChars);
}

// No tables of its own: the alphabet reuses the first alphabet's coordinates
// and strokes (the italic of the default set is the base font sheared).
void lcital() { lcsets(nullptr, nullptr, 0, nullptr, 0, 102); }

void lcomsc() {
  lcsets(kScriptCoords, kScriptCoords, kScriptCoordWords, kScriptStrokes, kScriptStrokeWords,
         kScriptChars);
}

void lcomcy() {
  lcsets(kCyrillicCoords, kCyrillicCoords, kCyrillicCoordWords, kCyrillicStrokes,
         kCyrillicStrokeWords, kCyrillicChars);
}

void koralf() {
  chkini("koralf");
  lcinit(1);
  lcsets(kSimpleBaseCoords, kSimpleBaseCoords, kSimpleBaseCoordWords, kSimpleBaseStrokes,
         kSimpleBaseStrokeWords, kSimpleBaseChars);
  // The simple Greek uses points of the base font's coordinate table.
  lcsets(kSimpleGreekCoords, kSimpleGreekCoords, kSimpleGreekCoordWords, kSimpleGreekStrokes,
         kSimpleGreekStrokeWords, kSimpleGreekChars);
  lcmath();
  lcital();
  lcomsc();
  lcomcy();
}

void complx() {
  chkini("complx");
  lcinit(3);
  lcomro();
  lcomgr();
  lcmath();
  lcomit();
  lcomsc();
  lcomcy();
}
