/* The reference of korgif's benchmark: the same job done with giflib and
 * libtiff. It reads the whole first image of a GIF file with DGifSlurp (all
 * its pixels decoded) and writes the window of W by H pixels from column X,
 * row Y as an uncompressed TIFF file of 8-bit palette pixels whose colour
 * map is the image's colour table, as korgif's TIFF route does.
 *   gif_slurp IN.gif OUT.tif X Y W H
 * Exit status 0, or 1 after a message. */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tiffio.h>

static int fail(const char *what, const char *name) {
  fprintf(stderr, "gif_slurp: %s: %s\n", what, name);
  return 1;
}

int main(int argc, char **argv) {
  int err = 0, x0, y0, w, h, width, height, y, i;
  GifFileType *gif;
  const SavedImage *image;
  const ColorMapObject *map;
  uint16_t red[256], green[256], blue[256];
  TIFF *tif;

  if (argc != 7) {
    fprintf(stderr, "usage: gif_slurp IN.gif OUT.tif X Y W H\n");
    return 2;
  }
  x0 = atoi(argv[3]);
  y0 = atoi(argv[4]);
  w = atoi(argv[5]);
  h = atoi(argv[6]);
  gif = DGifOpenFileName(argv[1], &err);
  if (!gif) return fail(GifErrorString(err), argv[1]);
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    return fail(GifErrorString(gif->Error), argv[1]);
  }
  image = &gif->SavedImages[0];
  width = image->ImageDesc.Width;
  height = image->ImageDesc.Height;
  map = image->ImageDesc.ColorMap ? image->ImageDesc.ColorMap : gif->SColorMap;
  if (!map) return fail("no colour table", argv[1]);
  if (x0 < 0 || y0 < 0 || x0 >= width || y0 >= height || w < 1 || h < 1) {
    return fail("window outside the image", argv[1]);
  }
  if (w > width - x0) w = width - x0;
  if (h > height - y0) h = height - y0;

  memset(red, 0, sizeof red);
  memset(green, 0, sizeof green);
  memset(blue, 0, sizeof blue);
  for (i = 0; i < map->ColorCount && i < 256; ++i) {
    red[i] = (uint16_t)(map->Colors[i].Red * 257);
    green[i] = (uint16_t)(map->Colors[i].Green * 257);
    blue[i] = (uint16_t)(map->Colors[i].Blue * 257);
  }
  tif = TIFFOpen(argv[2], "w");
  if (!tif) return fail("cannot write", argv[2]);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, (uint32_t)w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, (uint32_t)h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, (uint32_t)h);
  TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue);
  for (y = 0; y < h; ++y) {
    if (TIFFWriteScanline(tif, image->RasterBits + (size_t)(y0 + y) * width + x0, (uint32_t)y, 0) <
        0) {
      TIFFClose(tif);
      return fail("cannot write", argv[2]);
    }
  }
  TIFFClose(tif);
  DGifCloseFile(gif, &err);
  return 0;
}
