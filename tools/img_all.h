// korimg as routines: its header check and the whole program (built with
// KORIMG_NO_MAIN, without its own main).
#pragma once

#include <string>

namespace korimg {

// The nine header fields of a "!Bitmap" image file, in their order.
struct ImageHeader {
  int width = 0, height = 0;  // picture size in pixels
  int depth = 0;              // colour depth
  int bytes = 0;              // bytes per row
  int bits = 0;               // bits per pixel
  int pad = 0;                // row padding in bits
  int bit_offset = 0;         // offset of the first pixel in a row
  int colour_mode = 0;        // 0 window colour cells (129 colours), 1 or 2 colour numbers
  int colour_offset = 0;      // pixel value of colour 0
};

// Checks that file is an image file with a usable header, long enough for
// its rows, and reads the header: 0, or 1 after a message.
int chkfil(const std::string &file, ImageHeader &h);

// Runs korimg with its command line, as the program does; its exit status.
int korimg_main(int argc, char **argv);

}  // namespace korimg
