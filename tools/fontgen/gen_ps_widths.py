#!/usr/bin/env python3
"""Generate lib/text/pswidth.cpp, the character width tables of the standard
PostScript printer fonts.

Run by hand, from the top of the source tree, when the tables must be made
again (the build never runs it):

    python3 tools/fontgen/gen_ps_widths.py [--afm-dir DIR] [-o FILE]

It writes lib/text/pswidth.cpp (or FILE).  DIR defaults to
/usr/share/fonts/type1/urw-base35, the metric files of Debian's package
fonts-urw-base35 (apt-get install fonts-urw-base35), whose fonts are metric-compatible with
the standard 35 PostScript fonts.  Python 3 standard library only.

Table layout: 25 width tables of 102 widths for the codes 32..133, packed two
unsigned 8-bit widths per 16-bit word (the high byte holds the even code, the
low byte the code that follows), 51 words per table.  A width is the advance
width of the font metrics (thousandths of the em) times 9/64, rounded to the
nearest integer.  Codes 32..126 follow the font's built-in encoding (in the
standard encoding 39 is quoteright and 96 quoteleft); codes 127..133 take the
glyphs Adieresis Odieresis Udieresis adieresis odieresis udieresis
germandbls, or the width of the blank in the two fonts without them (Symbol,
ZapfDingbats).  The Courier fonts have no table: they all use one fixed
width, which is checked and written as kPsFixedWidth.
"""

import argparse
import os
from fractions import Fraction

# The standard fonts in table order: (name, width table, metric file).
# Width table 0 is the fixed width of the Courier fonts; oblique variants
# share the table of their upright font.
FONTS = [
    ("Times-Roman", 1, "NimbusRoman-Regular"),
    ("Times-Bold", 2, "NimbusRoman-Bold"),
    ("Times-Italic", 3, "NimbusRoman-Italic"),
    ("Times-BoldItalic", 4, "NimbusRoman-BoldItalic"),
    ("Helvetica", 5, "NimbusSans-Regular"),
    ("Helvetica-Bold", 6, "NimbusSans-Bold"),
    ("Helvetica-Oblique", 5, "NimbusSans-Italic"),
    ("Helvetica-BoldOblique", 6, "NimbusSans-BoldItalic"),
    ("Helvetica-Narrow", 7, "NimbusSansNarrow-Regular"),
    ("Helvetica-Narrow-Bold", 8, "NimbusSansNarrow-Bold"),
    ("Helvetica-Narrow-Oblique", 7, "NimbusSansNarrow-Oblique"),
    ("Helvetica-Narrow-BoldOblique", 8, "NimbusSansNarrow-BoldOblique"),
    ("NewCenturySchlbk-Roman", 9, "C059-Roman"),
    ("NewCenturySchlbk-Italic", 10, "C059-Italic"),
    ("NewCenturySchlbk-Bold", 11, "C059-Bold"),
    ("NewCenturySchlbk-BoldItalic", 12, "C059-BdIta"),
    ("ZapfChancery-MediumItalic", 13, "Z003-MediumItalic"),
    ("ZapfDingbats", 14, "D050000L"),
    ("Courier", 0, "NimbusMonoPS-Regular"),
    ("Courier-Bold", 0, "NimbusMonoPS-Bold"),
    ("Courier-Oblique", 0, "NimbusMonoPS-Italic"),
    ("Courier-BoldOblique", 0, "NimbusMonoPS-BoldItalic"),
    ("AvantGarde-Book", 15, "URWGothic-Book"),
    ("AvantGarde-Demi", 16, "URWGothic-Demi"),
    ("AvantGarde-BookOblique", 15, "URWGothic-BookOblique"),
    ("AvantGarde-DemiOblique", 16, "URWGothic-DemiOblique"),
    ("Bookman-Light", 22, "URWBookman-Light"),
    ("Bookman-LightItalic", 23, "URWBookman-LightItalic"),
    ("Bookman-Demi", 24, "URWBookman-Demi"),
    ("Bookman-DemiItalic", 25, "URWBookman-DemiItalic"),
    ("Palatino-Roman", 17, "P052-Roman"),
    ("Palatino-Italic", 18, "P052-Italic"),
    ("Palatino-Bold", 19, "P052-Bold"),
    ("Palatino-BoldItalic", 20, "P052-BoldItalic"),
    ("Symbol", 21, "StandardSymbolsPS"),
]
NTABLES = 25
NATIONAL = ["Adieresis", "Odieresis", "Udieresis", "adieresis", "odieresis",
            "udieresis", "germandbls"]


def read_afm(path):
    """Return ({code: width}, {glyph name: width}) of the AFM file."""
    by_code, by_name = {}, {}
    in_metrics = False
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith("StartCharMetrics"):
                in_metrics = True
                continue
            if line.startswith("EndCharMetrics"):
                break
            if not in_metrics:
                continue
            fields = {}
            for item in line.split(";"):
                parts = item.split()
                if parts:
                    fields[parts[0]] = parts[1:]
            code = int(fields["C"][0])
            width = int(fields["WX"][0])
            name = fields["N"][0]
            by_name[name] = width
            if code >= 0:
                by_code[code] = width
    return by_code, by_name


def scaled(width):
    """Advance width in thousandths of the em times 9/64, rounded half up."""
    value = Fraction(width * 9, 64)
    result = int(value + Fraction(1, 2))
    if not 0 <= result <= 255:
        raise SystemExit("width %d does not fit an unsigned byte" % width)
    return result


def widths_of(path):
    by_code, by_name = read_afm(path)
    out = []
    for code in range(32, 127):
        if code not in by_code:
            raise SystemExit("%s: no glyph on code %d" % (path, code))
        out.append(scaled(by_code[code]))
    has_national = all(n in by_name for n in NATIONAL)
    for name in NATIONAL:
        out.append(scaled(by_name[name] if has_national else by_code[32]))
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Generate lib/text/pswidth.cpp.")
    parser.add_argument("--afm-dir", default="/usr/share/fonts/type1/urw-base35")
    parser.add_argument("-o", "--output",
                        default=os.path.join(here, "..", "..", "lib", "text", "pswidth.cpp"))
    args = parser.parse_args()
    afmdir = args.afm_dir
    tables = [None] * (NTABLES + 1)
    fixed = set()
    for name, table, afm in FONTS:
        widths = widths_of(os.path.join(afmdir, afm + ".afm"))
        if table == 0:
            fixed.update(widths)
            continue
        if tables[table] is None:
            tables[table] = (name, widths)
        elif tables[table][1] != widths:
            # An oblique variant must have the widths of its upright font.
            raise SystemExit("%s differs from %s" % (name, tables[table][0]))
    if len(fixed) != 1:
        raise SystemExit("the Courier fonts are not of one fixed width")
    if any(t is None for t in tables[1:]):
        raise SystemExit("a width table has no font")

    chunks = []
    w = chunks.append
    w("// Character widths of the standard PostScript printer fonts.\n")
    w("// GENERATED by tools/fontgen/gen_ps_widths.py from the font metric files of\n")
    w("// fonts-urw-base35; do not edit by hand, run the generator again.\n")
    w("//\n")
    w("// Each table holds the widths of the codes 32..133 in units of 9/64 of a\n")
    w("// thousandth of the em, two per word: high byte the even code, low byte the\n")
    w("// following odd code.\n\n")
    w('#include "text/fontdata.h"\n\n// clang-format off\n')
    w("extern const char *const kPsFontNames[kPsFontCount] = {\n")
    for name, _, _ in FONTS:
        w('    "%s",\n' % name)
    w("};\n\n")
    w("extern const int kPsFontWidthTable[kPsFontCount] = {\n   ")
    for i, (_, table, _) in enumerate(FONTS):
        w(" %d," % table)
        if i % 12 == 11:
            w("\n   ")
    w("\n};\n\n")
    w("extern const int kPsFixedWidth = %d;\n\n" % fixed.pop())
    w("extern const uint16_t kPsWidths[kPsWidthTableCount][kPsWidthWords] = {\n")
    for t in range(1, NTABLES + 1):
        name, widths = tables[t]
        w("    // %d: %s\n    {" % (t, name))
        words = [(widths[2 * i] << 8) | widths[2 * i + 1] for i in range(51)]
        for i, word in enumerate(words):
            if i % 10 == 0:
                w("\n        ")
            w("0x%04x," % word)
            if i % 10 != 9 and i != 50:
                w(" ")
        w("\n    },\n")
    w("};\n// clang-format on\n")
    with open(args.output, "w") as f:
        f.write("".join(chunks))


if __name__ == "__main__":
    main()
