#!/usr/bin/env python3
"""Generate lib/text/fontdata.cpp, the stroke-font tables of the library.

Run by hand, from anywhere, when the tables must be made again (the build
never runs it):

    python3 tools/fontgen/gen_stroke_fonts.py [--hershey-dir DIR] [-o FILE]
        [--preview SHEET.ps [--preview-cell POINTS] [--preview-only NAMES]]

It writes lib/text/fontdata.cpp (or FILE).  DIR defaults to
/usr/share/hershey-fonts, the .jhf files of Debian's package
hershey-fonts-data (apt-get install hershey-fonts-data); the simple fonts
come from simple_font.txt beside this script.  With --preview it also writes
a PostScript glyph sheet drawn from the generated words (render it with
ghostscript to look at every glyph).  Python 3 standard library only.

The eight tables
----------------
simple base font   6 x 7, codes 33..133, hand-designed (simple_font.txt)
simple Greek       6 x 7, A..Z a..z, hand-designed, sharing the coordinate
                   table of the simple base font (its own points follow the
                   base glyphs' points)
complex Roman      20 x 21, codes 33..126 from timesr.jhf, codes 127..177
                   (the national letters) composed from base letters and
                   accents with offset strokes
complex Greek      20 x 21, A..Z a..z from timesg.jhf, on that file's own
                   layout: the usual transliteration (A alpha, B beta,
                   C chi, D delta, E epsilon, F phi, G gamma, H eta, I iota,
                   K kappa, L lambda, M mu, N nu, O omicron, P pi, Q theta,
                   R rho, S sigma, T tau, U upsilon, W omega, X xi, Y psi,
                   Z zeta, the same for lower case; the file's lower case
                   theta on q has the open form); the four slots without a
                   Greek letter hold what the file puts there: J centred dot,
                   V degree ring, j times sign, v divide sign
mathematical       20 x 21, 52 symbols on A..Z a..z from mathupp.jhf and
symbols            symbolic.jhf (see MATH_SYMBOLS for the slots)
complex italic     20 x 21, a..z from timesi.jhf, then the codes 130..132
                   (a o u with dieresis)
script             20 x 21, A..Z a..z from scriptc.jhf, then the codes
                   127..133 (A O U a o u with dieresis, sharp s)
Cyrillic           20 x 21, from cyrilc_1.jhf and cyrillic.jhf, see
                   build_cyrillic for the slots

Coordinates: the Hershey point (x, y) becomes (x - left bound, 9 - y): the
base line at 0, capitals 21 high.  Each complex glyph is then moved along the
base line so that its ink starts at x = 0 (for the italic and the script:
its ink at or above the base line, see Table), because the text routines
space characters by the glyph's largest x plus the alphabet's gap alone.
The period, comma, colon and semicolon of the complex Roman are moved onto
the base line (see punctuation_on_base_line).

Record format (see lib/text/fontdata.h): per glyph [length, then per stroke the
point count and the 1-based first point, a negative count adding an offset
word]; offsets are stored doubled (they are scaled by 0.5 when drawn), so
strokes can sit on half units.  The generator joins strokes that meet end to
end, and stores each stroke as a run of consecutive points of the coordinate
table, reusing a run (in either direction, at an offset) wherever the same
shape is already there.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------------------
# Hershey .jhf reader

def read_jhf(path):
    """Return the glyphs of a .jhf file in file order: (left, right, strokes)
    with strokes as lists of (x, y) in the file's coordinates (y down)."""
    glyphs = []
    pending = ""
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not pending and not line.strip():
                continue
            pending += line
            count = int(pending[5:8])
            body = pending[8:]
            if len(body) < 2 * count:
                continue  # the glyph goes on on the next line
            body = body[:2 * count]
            pending = ""
            left, right = ord(body[0]) - 82, ord(body[1]) - 82
            strokes, cur = [], []
            for i in range(2, len(body), 2):
                pair = body[i:i + 2]
                if pair == " R":
                    if cur:
                        strokes.append(cur)
                    cur = []
                else:
                    cur.append((ord(pair[0]) - 82, ord(pair[1]) - 82))
            if cur:
                strokes.append(cur)
            glyphs.append((left, right, strokes))
    return glyphs


class HersheySet:
    """One .jhf file whose glyphs sit on the codes 32, 33, ... in order."""

    def __init__(self, directory, name):
        self.name = name
        self.glyphs = read_jhf(os.path.join(directory, name + ".jhf"))

    def glyph(self, code):
        """Strokes of the glyph on `code`, as (x - left, 9 - y)."""
        left, _, strokes = self.glyphs[code - 32]
        return [[(x - left, 9 - y) for x, y in s] for s in strokes]


# ---------------------------------------------------------------------------
# Stroke optimisation

def clean(strokes):
    """Drop repeated points and strokes drawn twice."""
    out = []
    seen = set()
    for s in strokes:
        pts = []
        for p in s:
            if not pts or pts[-1] != p:
                pts.append(tuple(p))
        key = tuple(pts)
        if key in seen or tuple(reversed(pts)) in seen:
            continue
        seen.add(key)
        out.append(pts)
    return out


def join(strokes):
    """Join strokes that meet end to end into longer polylines (the drawn
    lines stay the same; each joint saves a point and a stroke entry)."""
    strokes = [list(s) for s in strokes]
    merged = True
    while merged:
        merged = False
        for i in range(len(strokes)):
            a = strokes[i]
            if len(a) < 2 or a[0] == a[-1]:
                continue
            for j in range(len(strokes)):
                if i == j:
                    continue
                b = strokes[j]
                if len(b) < 2 or b[0] == b[-1]:
                    continue
                if a[-1] == b[0]:
                    new = a + b[1:]
                elif a[-1] == b[-1]:
                    new = a + b[-2::-1]
                elif a[0] == b[-1]:
                    new = b + a[1:]
                elif a[0] == b[0]:
                    new = b[::-1] + a[1:]
                else:
                    continue
                strokes[i] = new
                del strokes[j]
                merged = True
                break
            if merged:
                break
    return strokes


def shifted(strokes, dx, dy):
    return [[(x + dx, y + dy) for x, y in s] for s in strokes]


def bbox(strokes):
    xs = [p[0] for s in strokes for p in s]
    ys = [p[1] for s in strokes for p in s]
    return min(xs), min(ys), max(xs), max(ys)


def left_bound(strokes, rule):
    """The x that a glyph's left edge is measured from: its leftmost point
    ("ink"), or its leftmost point at or above the base line ("above"; the
    leftmost point of all when the whole glyph lies below the base line)."""
    if rule == "ink":
        return bbox(strokes)[0]
    if rule == "above":
        xs = [x for s in strokes for x, y in s if y >= 0]
        return min(xs) if xs else bbox(strokes)[0]
    raise SystemExit("unknown left-edge rule %r" % (rule,))


# ---------------------------------------------------------------------------
# Table builder

def pack(x, y):
    """A point or offset word: low byte x, high byte y, signed bytes."""
    for v in (x, y):
        if not -128 <= v <= 127:
            raise SystemExit("value %d does not fit a signed byte" % v)
    w = ((y & 0xFF) << 8) | (x & 0xFF)
    return w - 65536 if w >= 32768 else w


def unpack(w):
    x = w & 0xFF
    y = (w >> 8) & 0xFF
    return (x - 256 if x >= 128 else x), (y - 256 if y >= 128 else y)


class Table:
    """A coordinate table and a stroke-index table under construction.

    origin: new runs are stored with their first point at (0, 0) and placed
    by an offset (the simple fonts); otherwise runs keep their coordinates
    and only reused or half-unit strokes carry an offset.

    left_edge: how each glyph is moved along the base line.  The alphabets
    whose characters are spaced by the gap of the alphabet table need their
    ink to start at x = 0: a glyph's advance is its largest x plus that gap,
    so any room left of the ink would be added to the gap and spread the
    letters.  "ink" moves the leftmost point of the glyph to x = 0; "above"
    moves the leftmost point at or above the base line to x = 0 and lets the
    tails below it reach further left, under the letter before, as the
    slanted and joined letters are drawn (the loop of a script j, the tail
    of an italic f); None keeps the glyph where it is (the simple fonts,
    whose cell carries its own spacing)."""

    def __init__(self, name, origin, coords=None, left_edge=None):
        self.name = name
        self.origin = origin
        self.coords = coords if coords is not None else []
        self.records = []
        self.left_edge = left_edge

    def _find(self, pts):
        """An existing run with the shape of pts: (index, doubled offset)."""
        n = len(pts)
        best = None
        for cand in (pts, pts[::-1]):
            for s in range(len(self.coords) - n + 1):
                c0 = self.coords[s]
                dx2 = round(2 * (cand[0][0] - c0[0]))
                dy2 = round(2 * (cand[0][1] - c0[1]))
                if not (-128 <= dx2 <= 127 and -128 <= dy2 <= 127):
                    continue
                ok = True
                for i in range(1, n):
                    c = self.coords[s + i]
                    if (2 * (cand[i][0] - c[0]) != dx2 or 2 * (cand[i][1] - c[1]) != dy2):
                        ok = False
                        break
                if ok:
                    if dx2 == 0 and dy2 == 0:
                        return s, 0, 0
                    if best is None:
                        best = (s, dx2, dy2)
                    break
        return best

    def stroke_words(self, pts):
        fx = {p[0] % 1 for p in pts}
        fy = {p[1] % 1 for p in pts}
        if len(fx) != 1 or len(fy) != 1 or not fx <= {0, 0.5} or not fy <= {0, 0.5}:
            raise SystemExit("%s: stroke %s mixes whole and half units" % (self.name, pts))
        found = self._find(pts)
        if found is None:
            if self.origin:
                ox, oy = pts[0]
            else:
                ox, oy = fx.pop(), fy.pop()
            start = len(self.coords)
            for x, y in pts:
                self.coords.append((int(x - ox), int(y - oy)))
            found = (start, round(2 * ox), round(2 * oy))
        s, dx2, dy2 = found
        if dx2 == 0 and dy2 == 0:
            return [len(pts), s + 1]
        return [-len(pts), s + 1, pack(dx2, dy2)]

    def add(self, label, strokes):
        if self.left_edge is not None:
            strokes = shifted(strokes, -left_bound(strokes, self.left_edge), 0)
        words = []
        for s in strokes:
            words += self.stroke_words(s)
        rec = [len(words) + 1] + words
        self.records.append((label, rec))
        return rec

    def coord_words(self):
        return [pack(x, y) for x, y in self.coords]

    def stroke_index(self):
        return [w for _, rec in self.records for w in rec]


def decode_record(coords, rec):
    """Strokes of a record as drawn (offset scaled by 0.5), for checks and
    the preview sheet."""
    out = []
    i = 1
    while i < rec[0]:
        c, b = rec[i], rec[i + 1]
        i += 2
        dx = dy = 0.0
        if c < 0:
            ox, oy = unpack(rec[i])
            dx, dy = 0.5 * ox, 0.5 * oy
            c = -c
            i += 1
        out.append([(coords[b - 1 + k][0] + dx, coords[b - 1 + k][1] + dy) for k in range(c)])
    return out


# ---------------------------------------------------------------------------
# Simple fonts

def read_simple(path):
    sections = {}
    cur = None
    with open(path) as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("["):
                cur = sections.setdefault(line.strip("[]"), [])
                continue
            code, name, rest = line.split(None, 2)
            strokes = []
            for part in rest.split("|"):
                part = part.strip()
                if part.startswith("@"):
                    strokes.append(int(part[1:]))
                    continue
                pts = []
                for tok in part.split():
                    x, y = tok.split(",")
                    pts.append((float(x), float(y)))
                strokes.append(pts)
            cur.append((int(code), name, strokes))
    return sections


def expand(strokes, base):
    out = []
    for s in strokes:
        if isinstance(s, int):
            out += expand(base[s], base)
        else:
            out.append(s)
    return out


def build_simple():
    sec = read_simple(os.path.join(HERE, "simple_font.txt"))
    base_src = {code: strokes for code, _, strokes in sec["base"]}
    codes = [code for code, _, _ in sec["base"]]
    if codes != list(range(33, 134)):
        raise SystemExit("simple_font.txt: the base glyphs must be 33..133 in order")
    base = Table("simple base font", origin=True)
    for code, name, strokes in sec["base"]:
        base.add(name, expand(strokes, base_src))
    greek_codes = [code for code, _, _ in sec["greek"]]
    if greek_codes != list(range(65, 91)) + list(range(97, 123)):
        raise SystemExit("simple_font.txt: the Greek glyphs must be A..Z a..z in order")
    nbase = len(base.coords)
    greek = Table("simple Greek", origin=True, coords=base.coords)
    for code, name, strokes in sec["greek"]:
        greek.add(name, expand(strokes, base_src))
    return base, greek, nbase


# ---------------------------------------------------------------------------
# Accents and hand-drawn glyphs of the complex Roman, italic, script and
# Cyrillic.  Accent shapes are given relative to the middle of their foot.

def accent_shapes(roman):
    # The dot of "." (a small diamond), centred on (0, 0).
    dot = source_dot(roman)[0]
    # The grave accent of "`" (its two strokes), foot at (0, 0); the acute
    # accent is its mirror image.
    grave = roman.glyph(ord("`"))
    x0, y0, x1, _ = bbox(grave)
    mid = (x0 + x1) // 2
    grave = [[(x - mid, y - y0) for x, y in s] for s in grave]
    acute = [[(-x, y) for x, y in s] for s in grave]
    # The circumflex: the two strokes of "^" at half their width.
    circ = roman.glyph(ord("^"))
    x0, y0, x1, _ = bbox(circ)
    mid = (x0 + x1) // 2
    circ = [[((x - mid) // 2, y - y0) for x, y in s] for s in circ]
    return {
        "dieresis": lambda w: [[(x - w, y) for x, y in dot], [(x + w, y) for x, y in dot]],
        "grave": grave,
        "acute": acute,
        "circumflex": circ,
        # Drawn here: tilde, ring and cedilla, in the thin stroke of the font.
        "tilde": [[(-5, 1), (-4, 3), (-3, 4), (-2, 4), (-1, 3), (1, 1), (2, 0), (3, 0),
                   (4, 1), (5, 3)]],
        "ring": [[(-1, 4), (-2, 3), (-2, 1), (-1, 0), (1, 0), (2, 1), (2, 3), (1, 4),
                  (-1, 4)]],
        "cedilla": [[(0, 0), (-1, -2), (1, -2), (2, -3), (2, -5), (1, -6), (-2, -6)]],
    }


# National letters of the codes 127..177: (base letter, accent).
NATIONAL = [
    ("A", "dieresis"), ("O", "dieresis"), ("U", "dieresis"),
    ("a", "dieresis"), ("o", "dieresis"), ("u", "dieresis"), ("ss", None),
    ("A", "ring"), ("O", "slash"), ("AE", None), ("a", "ring"), ("o", "slash"), ("ae", None),
    ("N", "tilde"), ("n", "tilde"),
    ("C", "cedilla"), ("c", "cedilla"), ("E", "dieresis"), ("I", "dieresis"),
    ("e", "dieresis"), ("i", "dieresis"),
] + [(c, "acute") for c in "AEIOUaeiou"] + [(c, "grave") for c in "AEIOUaeiou"] + [
    (c, "circumflex") for c in "AEIOUaeiou"]

# Horizontal middle of the letters where the middle of the ink box is not the
# eye's middle (serifs and tails on one side).
ACCENT_X = {"a": 10, "u": 10, "U": 12, "n": 11, "N": 12, "e": 10, "i": 5, "I": 5}

# Hand-drawn in the style of the complex Roman (double lines for the thick
# parts), on the same lattice: sharp s, AE and ae ligatures.
SHARP_S = [
    [(2, 0), (6, 0)],
    [(5, 0), (5, 15), (6, 18), (8, 20), (11, 21), (13, 21), (16, 20), (17, 18), (17, 16),
     (16, 14), (14, 12), (11, 11)],
    [(6, 0), (6, 15), (7, 18), (8, 19), (11, 21)],
    [(13, 21), (15, 20), (16, 18), (16, 16), (15, 14), (14, 13)],
    [(11, 11), (15, 10), (17, 8), (18, 6), (18, 4), (17, 2), (15, 1), (12, 0), (10, 0)],
    [(15, 10), (16, 9), (17, 7), (17, 4), (16, 2), (15, 1)],
]
LIGATURE_AE = [
    [(14, 21), (5, 0)],
    [(14, 21), (14, 0)], [(15, 21), (15, 0)],
    [(14, 21), (27, 21), (27, 15), (26, 21)],
    [(15, 11), (21, 11)], [(21, 15), (21, 7)],
    [(2, 0), (8, 0)], [(11, 0), (27, 0), (27, 6), (26, 0)],
    [(8, 6), (14, 6)],
]


def ligature_ae_small(roman):
    a = roman.glyph(ord("a"))
    e = roman.glyph(ord("e"))
    # The a without its right stem and foot: the hook ends where the stem
    # begins, and the e, moved right, closes the bowl with its left side.
    hook = a[0][:a[0].index((15, 10)) + 1]
    return [hook, a[2], a[3]] + shifted(e, 11, 0)


def compose(shapes, letter, accent, base_strokes):
    """The base letter with its accent: above capitals from y = 22, above
    lower case letters from y = 15 (the dieresis one unit higher), the
    cedilla below the base line, the slash through the letter."""
    strokes = [list(s) for s in base_strokes]
    x0, _, x1, y1 = bbox(strokes)
    cx = ACCENT_X.get(letter, (x0 + x1) // 2)
    upper = letter.isupper()
    if letter == "i":
        # the dotless i: the dot is the stroke above the x-height
        strokes = [s for s in strokes if min(p[1] for p in s) < 15]
    if accent == "slash":
        return strokes + [[(x0, -1), (x1, y1 + 1)]]
    if accent == "cedilla":
        return strokes + shifted(shapes["cedilla"], cx, 0)
    foot = 22 if upper else 15
    if accent == "dieresis":
        half = 3 if letter in "Ii" else (5 if upper else 4)
        return strokes + shifted(shapes["dieresis"](half), cx, foot + 2)
    return strokes + shifted(shapes[accent], cx, foot)


def hershey_strokes(strokes):
    return join(clean(strokes))


def punctuation_on_base_line(roman, code, strokes):
    """The period, comma, colon and semicolon of timesr.jhf float above the
    base line (by the height of the period's lowest point), and the comma's
    tail ends on the base line.  Their dots are set on the base line, which
    takes the tails of the comma and the semicolon below it; the upper dots
    of the colon and the semicolon are set at the x-height (the top of "x"),
    so that these marks sit where the letters and digits beside them do."""
    sink = bbox(roman.glyph(ord(".")))[1]
    x_height = bbox(roman.glyph(ord("x")))[3]
    out = []
    for st in strokes:
        y0, y1 = min(p[1] for p in st), max(p[1] for p in st)
        if code in ":;" and 2 * y0 > x_height:
            out += shifted([st], 0, x_height - y1)  # the upper dot
        else:
            out += shifted([st], 0, -sink)
    return out


def build_roman(hdir):
    roman = HersheySet(hdir, "timesr")
    shapes = accent_shapes(roman)
    t = Table("complex Roman", origin=False, left_edge="ink")
    for code in range(33, 127):
        strokes = hershey_strokes(roman.glyph(code))
        if chr(code) in ".,:;":
            strokes = punctuation_on_base_line(roman, chr(code), strokes)
        t.add(chr(code), strokes)
    for code, (letter, accent) in zip(range(127, 178), NATIONAL):
        if letter == "ss":
            strokes = SHARP_S
        elif letter == "AE":
            strokes = LIGATURE_AE
        elif letter == "ae":
            strokes = ligature_ae_small(roman)
        else:
            strokes = compose(shapes, letter, accent, hershey_strokes(roman.glyph(ord(letter))))
        t.add(letter + ("+" + accent if accent else ""), join(clean(strokes)))
    return t


def build_greek(hdir):
    greek = HersheySet(hdir, "timesg")
    t = Table("complex Greek", origin=False, left_edge="ink")
    for code in list(range(65, 91)) + list(range(97, 123)):
        t.add(chr(code), hershey_strokes(greek.glyph(code)))
    return t


# The mathematical symbols: slot -> (file, code in that file, name).
MATH_SYMBOLS = [
    ("A", "mathupp", 119, "aleph"), ("B", "mathupp", 124, "angle"),
    ("C", "mathupp", 100, "subset"), ("D", "mathupp", 102, "superset"),
    ("E", "mathupp", 104, "element of"), ("F", "mathupp", 118, "there exists"),
    ("G", "mathupp", 39, "greater or equal"), ("H", "mathupp", 109, "partial"),
    ("I", "mathupp", 112, "integral"), ("J", "mathupp", 113, "large integral"),
    ("K", "mathupp", 94, "proportional"), ("L", "mathupp", 38, "less or equal"),
    ("M", "mathupp", 34, "minus-plus"), ("N", "mathupp", 63, "not equal"),
    ("O", "mathupp", 95, "infinity"), ("P", "mathupp", 58, "product"),
    ("Q", "mathupp", 64, "identical"), ("R", "mathupp", 98, "root"),
    ("S", "mathupp", 59, "sum"), ("T", "mathupp", 122, "perpendicular"),
    ("U", "mathupp", 101, "union"), ("V", "mathupp", 110, "nabla"),
    ("W", "mathupp", 111, "large root"), ("X", "mathupp", 35, "times"),
    ("Y", "mathupp", 121, "parallel"), ("Z", "mathupp", 126, "therefore"),
    ("a", "mathupp", 106, "arrow up"), ("b", "mathupp", 108, "arrow down"),
    ("c", "mathupp", 103, "intersection"), ("d", "mathupp", 36, "centred dot"),
    ("e", "mathupp", 96, "degree"), ("f", "mathupp", 120, "divide"),
    ("g", "symbolic", 119, "Weierstrass p"), ("h", "mathupp", 127, "tilde"),
    ("i", "symbolic", 106, "dagger"), ("j", "symbolic", 107, "double dagger"),
    ("k", "symbolic", 105, "section"), ("l", "mathupp", 107, "arrow left"),
    ("m", "mathupp", 33, "plus-minus"), ("n", "mathupp", 114, "large parenthesis left"),
    ("o", "symbolic", 72, "circle"), ("p", "mathupp", 115, "large parenthesis right"),
    ("q", "symbolic", 73, "square"), ("r", "mathupp", 105, "arrow right"),
    ("s", "mathupp", 116, "large bracket left"), ("t", "symbolic", 74, "triangle"),
    ("u", "mathupp", 117, "large bracket right"), ("v", "symbolic", 75, "diamond"),
    ("w", "symbolic", 82, "filled triangle"), ("x", "symbolic", 80, "filled circle"),
    ("y", "symbolic", 76, "star"), ("z", "symbolic", 81, "filled square"),
]


def build_math(hdir):
    sets = {n: HersheySet(hdir, n) for n in ("mathupp", "symbolic")}
    slots = [m[0] for m in MATH_SYMBOLS]
    if slots != [chr(c) for c in list(range(65, 91)) + list(range(97, 123))]:
        raise SystemExit("MATH_SYMBOLS must fill A..Z a..z in order")
    t = Table("mathematical symbols", origin=False, left_edge="ink")
    for slot, src, code, name in MATH_SYMBOLS:
        t.add("%s %s" % (slot, name), hershey_strokes(sets[src].glyph(code)))
    return t


def dotted(glyph_strokes, dot, x, y, w):
    return glyph_strokes + shifted(dot, x - w, y) + shifted(dot, x + w, y)


def source_dot(hset):
    """The dot of "." of a set, centred on (0, 0)."""
    s = hset.glyph(ord("."))[0]
    x0, y0, x1, y1 = bbox([s])
    return [[(x - (x0 + x1) // 2, y - (y0 + y1) // 2) for x, y in s]]


# Dieresis positions (middle x, dot height) of the italic and script letters:
# the slanted letters need the accent set to the right of the ink's middle.
ITALIC_DIERESIS = {"a": (14, 18), "o": (13, 18), "u": (14, 18)}


def build_italic(hdir):
    ital = HersheySet(hdir, "timesi")
    dot = source_dot(ital)
    t = Table("complex italic", origin=False, left_edge="above")
    for code in range(97, 123):
        t.add(chr(code), hershey_strokes(ital.glyph(code)))
    for letter in "aou":
        x, y = ITALIC_DIERESIS[letter]
        t.add(letter + "+dieresis",
              join(clean(dotted(hershey_strokes(ital.glyph(ord(letter))), dot, x, y, 4))))
    return t


SCRIPT_DIERESIS = {"A": (16, 24, 5), "O": (15, 24, 5), "U": (15, 24, 5),
                   "a": (10, 17, 3), "o": (9, 17, 3), "u": (11, 17, 3)}

# Hand-drawn in the style of the script: the sharp s as a long s running into
# a z-like tail, entering and leaving on the base line as the lower case
# letters do.
SCRIPT_SHARP_S = [
    [(0, 0), (2, 1), (5, 4), (8, 9), (11, 15), (13, 19), (14, 22), (14, 24), (13, 25),
     (11, 24), (10, 22), (8, 16), (6, 9), (4, 2), (3, -3), (2, -7), (1, -9), (0, -10),
     (-1, -9), (-1, -7), (0, -4), (1, -2)],
    [(13, 19), (15, 21), (17, 21), (18, 20), (18, 18), (16, 15), (13, 13), (16, 12),
     (17, 10), (17, 6), (16, 3), (14, 1), (12, 0), (10, 0), (9, 1), (9, 2), (10, 2)],
    [(14, 1), (16, 0), (18, 0)],
]


def build_script(hdir):
    scr = HersheySet(hdir, "scriptc")
    dot = source_dot(scr)
    t = Table("script", origin=False, left_edge="above")
    for code in list(range(65, 91)) + list(range(97, 123)):
        t.add(chr(code), hershey_strokes(scr.glyph(code)))
    for letter in "AOUaou":
        x, y, w = SCRIPT_DIERESIS[letter]
        t.add(letter + "+dieresis",
              join(clean(dotted(hershey_strokes(scr.glyph(ord(letter))), dot, x, y, w))))
    t.add("sharp s", join(clean(SCRIPT_SHARP_S)))
    return t


# The Cyrillic slots in glyph order: $ % &, < = >, A..^, a..~ hold the
# Russian alphabet in its own order: A..Z the letters from A to SHCHA, then
# [ \\ ] ^ HARD SIGN, YERU, SOFT SIGN, E, and $ % & YU, YA, YO; the same for
# lower case on a..z, { | } ~ and < = >.
# The letters A to SHCHA come from cyrilc_1.jhf, which holds them in
# alphabetical order on A..Z and a..z; the last six from cyrillic.jhf (which
# lays the letters out by transliteration; its shared letters are the same
# glyphs): HARD SIGN 93/124, YERU 36/38, SOFT SIGN 95/126, E 67, YU 85/117,
# YA 94/125.  That file has no lower case e (its code 99 repeats the capital),
# so the lower case e is the mirror image of the lower case es with the bar
# of the capital; YO and yo are IE and ie with a dieresis.
CYR_LAST_UPPER = {"HARD": 93, "YERU": 36, "SOFT": 95, "E": 67, "YU": 85, "YA": 94}
CYR_LAST_LOWER = {"HARD": 124, "YERU": 38, "SOFT": 126, "YU": 117, "YA": 125}


def build_cyrillic(hdir):
    alpha = HersheySet(hdir, "cyrilc_1")
    translit = HersheySet(hdir, "cyrillic")
    dot = source_dot(alpha)

    def letter(hset, code):
        return hershey_strokes(hset.glyph(code))

    def yo(upper):
        strokes = letter(alpha, ord("F") if upper else ord("f"))
        x0, _, x1, _ = bbox(strokes)
        cx = (x0 + x1) // 2
        return join(clean(dotted(strokes, dot, cx, 24 if upper else 17, 5 if upper else 4)))

    def small_e():
        es = letter(alpha, ord("r"))
        x0, _, x1, _ = bbox(es)
        mirrored = [[(x0 + x1 - x, y) for x, y in st] for st in es]
        return join(clean(mirrored + [[(x0 + 5, 7), (x1 - 1, 7)]]))

    t = Table("Cyrillic", origin=False, left_edge="ink")
    t.add("YU", letter(translit, CYR_LAST_UPPER["YU"]))
    t.add("YA", letter(translit, CYR_LAST_UPPER["YA"]))
    t.add("YO", yo(True))
    t.add("yu", letter(translit, CYR_LAST_LOWER["YU"]))
    t.add("ya", letter(translit, CYR_LAST_LOWER["YA"]))
    t.add("yo", yo(False))
    for code in range(65, 91):
        t.add("upper %c" % code, letter(alpha, code))
    for key in ("HARD", "YERU", "SOFT", "E"):
        t.add(key, letter(translit, CYR_LAST_UPPER[key]))
    for code in range(97, 123):
        t.add("lower %c" % code, letter(alpha, code))
    for key in ("HARD", "YERU", "SOFT"):
        t.add(key.lower(), letter(translit, CYR_LAST_LOWER[key]))
    t.add("e", small_e())
    return t


# ---------------------------------------------------------------------------
# Output

def c_array(w, ctype, name, values, count_name, count):
    w("extern const %s %s[] = {\n" % (ctype, name))
    for i in range(0, len(values), 12):
        w("    " + " ".join("%d," % v for v in values[i:i + 12]) + "\n")
    w("};\n")
    w("extern const int %s = %d;\n" % (count_name, count))


TABLES = [
    # prefix, characters
    ("kSimpleBase", 102), ("kSimpleGreek", 95), ("kComplexRoman", 146),
    ("kComplexGreek", 95), ("kMathSymbol", 95), ("kComplexItalic", 102),
    ("kScript", 102), ("kCyrillic", 95),
]


def write_cpp(path, built):
    chunks = []
    w = chunks.append
    w("// Stroke-font tables of the library's alphabets.\n")
    w("// GENERATED by tools/fontgen/gen_stroke_fonts.py; do not edit by hand, run the\n")
    w("// generator again.  The complex fonts are converted from the Hershey fonts\n")
    w("// (see data/fonts/hershey-ack.txt for the acknowledgement that ships with\n")
    w("// them); the simple fonts come from tools/fontgen/simple_font.txt.\n")
    w("//\n")
    w("// Table               coord words  stroke words  records  characters\n")
    for (prefix, chars), (name, table, coords) in zip(TABLES, built):
        w("// %-20s %11d %13d %8d %11d\n" % (name, len(coords) if coords is not None else 0,
                                          len(table.stroke_index()), len(table.records),
                                          chars))
    w("\n#include \"text/fontdata.h\"\n\n// clang-format off\n")
    for (prefix, chars), (name, table, coords) in zip(TABLES, built):
        w("\n// %s\n" % name)
        if prefix == "kSimpleGreek":
            w("extern const int16_t *const kSimpleGreekCoords = kSimpleBaseCoords;\n")
            w("extern const int kSimpleGreekCoordWords = %d;\n" % len(coords))
        else:
            words = [pack(x, y) for x, y in coords]
            c_array(w, "int16_t", prefix + "Coords", words, prefix + "CoordWords", len(words))
        idx = table.stroke_index()
        c_array(w, "int16_t", prefix + "Strokes", idx, prefix + "StrokeWords", len(idx))
        w("extern const int %sChars = %d;\n" % (prefix, chars))
    w("// clang-format on\n")
    with open(path, "w") as f:
        f.write("".join(chunks))


def write_preview(path, built, cell=46):
    """A PostScript sheet of every glyph, drawn from the generated words."""
    out = ["%!PS", "/Helvetica findfont 7 scalefont setfont",
           "1 setlinecap 1 setlinejoin"]
    for name, table, coords in built:
        coords = table.coords
        box = 7 if table.origin else 21
        scale = cell * 0.65 / box
        per_row = int(560 // cell)
        rows = int(720 // (cell * 1.35))
        per_page = per_row * rows
        out.append("20 800 moveto (%s) show" % name)
        for n, (label, rec) in enumerate(table.records):
            if n and n % per_page == 0:
                out.append("showpage")
                out.append("20 800 moveto (%s, continued) show" % name)
            col, row = n % per_row, (n % per_page) // per_row
            ox, oy = 30 + col * cell, 750 - cell * 0.35 - row * cell * 1.35
            out.append("0.85 setgray 0.3 setlinewidth %.1f %.1f moveto %.1f %.1f lineto "
                       "%.1f %.1f lineto stroke" % (ox, oy + box * scale, ox, oy,
                                                    ox + (6 if table.origin else 20) * scale, oy))
            out.append("0 setgray %.1f %.1f moveto (%s) show" %
                       (ox, oy - cell * 0.45, label.replace("(", "").replace(")", "").replace("\\", "")))
            out.append("0.6 setlinewidth")
            for s in decode_record(coords, rec):
                for k, (x, y) in enumerate(s):
                    out.append("%.2f %.2f %s" % (ox + x * scale, oy + y * scale,
                                                 "moveto" if k == 0 else "lineto"))
                if len(s) == 1:
                    out.append("0 0.5 rlineto")
                out.append("stroke")
        out.append("showpage")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser(description="Generate lib/text/fontdata.cpp.")
    parser.add_argument("--hershey-dir", default="/usr/share/hershey-fonts")
    parser.add_argument("-o", "--output",
                        default=os.path.join(HERE, "..", "..", "lib", "text", "fontdata.cpp"))
    parser.add_argument("--preview", help="also write a PostScript glyph sheet")
    parser.add_argument("--preview-cell", type=float, default=46,
                        help="size of a glyph's cell on the sheet, in points")
    parser.add_argument("--preview-only", help="only these tables (comma-separated "
                        "first words of their names) on the sheet")
    args = parser.parse_args()
    hdir = args.hershey_dir

    base, greek, nbase = build_simple()
    built = [
        ("simple base font", base, base.coords),
        ("simple Greek", greek, base.coords),
        ("complex Roman", build_roman(hdir), None),
        ("complex Greek", build_greek(hdir), None),
        ("mathematical symbols", build_math(hdir), None),
        ("complex italic", build_italic(hdir), None),
        ("script", build_script(hdir), None),
        ("Cyrillic", build_cyrillic(hdir), None),
    ]
    built = [(n, t, c if c is not None else t.coords) for n, t, c in built]
    for name, table, coords in built:
        print("%-22s coords %5d  strokes %5d  records %4d" %
              (name, len(coords), len(table.stroke_index()), len(table.records)),
              file=sys.stderr)
    print("simple base glyphs use points 1..%d" % nbase, file=sys.stderr)
    write_cpp(args.output, built)
    if args.preview:
        shown = built
        if args.preview_only:
            keys = args.preview_only.lower().split(",")
            shown = [b for b in built if any(b[0].lower().startswith(k) for k in keys)]
        write_preview(args.preview, shown, args.preview_cell)


if __name__ == "__main__":
    main()
