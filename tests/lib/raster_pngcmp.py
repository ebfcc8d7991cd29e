"""Test judge: compares a plot written as TIFF with the same plot written as
PostScript, as pictures.

Usage: raster_pngcmp.py FILE.tif FILE.psc. PIL converts the TIFF to
FILE_tif.png; ghostscript renders the PostScript page to FILE_psc.png at the
resolution that makes the plot as wide as the raster. The landscape plot
stands turned on the PostScript page, so the rendering is cut to the
bounding box and turned back. Both pictures are then divided into coarse
cells; a cell holds ink when any of its pixels differs from the background.
Prints "agree A mirrored M ink N": A is the number of cells with ink in
both pictures over the number with ink in either, M the same for the
PostScript picture mirrored (a control that must agree less), N the number
of ink cells of the TIFF.
"""
import os
import re
import subprocess
import sys

from PIL import Image

CELL = 16


def cells(mask, w, h):
    cw, ch = (w + CELL - 1) // CELL, (h + CELL - 1) // CELL
    grid = set()
    for y in range(h):
        row = mask[y]
        for x in range(w):
            if row[x]:
                grid.add((x // CELL, y // CELL))
    return grid, cw, ch


def agreement(a, b):
    union = a | b
    return len(a & b) / float(len(union)) if union else 0.0


def main():
    tif, psc = sys.argv[1], sys.argv[2]
    base_tif = os.path.splitext(tif)[0] + "_tif.png"
    base_psc = os.path.splitext(psc)[0] + "_psc.png"

    with Image.open(tif) as im:
        rgb = im.convert("RGB")
    rgb.save(base_tif)
    w, h = rgb.size
    with Image.open(tif) as im:
        palette = im.getpalette()
    background = tuple(palette[0:3])
    px = rgb.load()
    tif_mask = [[px[x, y] != background for x in range(w)] for y in range(h)]

    with open(psc, "rb") as f:
        text = f.read().decode("latin-1")
    m = re.search(r"%%BoundingBox:\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)", text)
    if not m:
        print("no bounding box in %s" % psc)
        return 1
    x1, y1, x2, y2 = (float(v) for v in m.groups())
    # The turned plot's width runs up the page.
    res = 72.0 * (w - 1) / (y2 - y1)
    cmd = ["gs", "-q", "-dBATCH", "-dNOPAUSE", "-dSAFER", "-sDEVICE=png16m",
           "-r%.4f" % res, "-sOutputFile=" + base_psc, "./" + psc]
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        print("gs failed: %s" % (done.stdout + done.stderr))
        return 1
    with Image.open(base_psc) as page:
        page = page.convert("RGB")
    k = res / 72.0
    ph = page.size[1]
    box = (int(x1 * k), int(ph - y2 * k), int(x2 * k + 1), int(ph - y1 * k + 1))
    plot = page.crop(box).transpose(Image.Transpose.ROTATE_270)
    plot = plot.crop((0, 0, min(w, plot.size[0]), min(h, plot.size[1])))
    pw, phh = plot.size
    pp = plot.load()
    ps_mask = [[sum(pp[x, y]) < 600 for x in range(pw)] for y in range(phh)]

    a, _, _ = cells(tif_mask, w, h)
    b, _, _ = cells(ps_mask, pw, phh)
    mirrored_mask = [row[::-1] for row in ps_mask]
    c, _, _ = cells(mirrored_mask, pw, phh)
    print("agree %.4f mirrored %.4f ink %d" % (agreement(a, b), agreement(a, c), len(a)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
