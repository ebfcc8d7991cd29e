// kortif as routines: its file check (which the fuzz harness drives) and
// the whole program (built with KORTIF_NO_MAIN, without its own main).
#pragma once

#include <string>

namespace kortif {

// The tag values of a TIFF file that kortif reports with -I.
struct TiffTags {
  int width = 0, height = 0, bits = 0, compression = 0, photometric = 0, samples = 0, rows = 0;
};

// Checks that file is a TIFF file of the library's layout, long enough for
// its rows, and reads its tags: 0, or 1 after a message.
int chkfil(const std::string &file, TiffTags &tags);

// Runs kortif with its command line, as the program does; its exit status.
int kortif_main(int argc, char **argv);

}  // namespace kortif
