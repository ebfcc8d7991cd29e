"""Test judge: reads an image file with PIL and writes what PIL sees.

Usage: tiff_pil_dump.py IMAGE OUT. OUT gets one text line "MODE WIDTH HEIGHT",
then WIDTH * HEIGHT pixel indices (one byte each, rows top first) and the
palette as 256 RGB triples (768 bytes). Exits 1 when PIL cannot read IMAGE
or it is not a palette image.
"""
import sys

from PIL import Image


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with Image.open(src) as im:
        im.load()
        if im.mode != "P":
            print("not a palette image: mode %s" % im.mode)
            return 1
        palette = im.getpalette() or []
        palette = (palette + [0] * 768)[:768]
        with open(dst, "wb") as out:
            out.write(("%s %d %d\n" % (im.mode, im.size[0], im.size[1])).encode())
            out.write(im.tobytes())
            out.write(bytes(palette))
    return 0


if __name__ == "__main__":
    sys.exit(main())
