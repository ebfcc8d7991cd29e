// korimg as routines: its header check and the whole program (built with
// KORIMG_NO_MAIN, without its own main).
#pragma once

#include <string>

#include "imgframe.h"

namespace korimg {

// Checks that file is an image file with a usable header, long enough for
// its rows, and reads the header: 0, or 1 after a message.
int chkfil(const std::string &file, imgtool::ImageHeader &h);

// Runs korimg with its command line, as the program does; its exit status.
int korimg_main(int argc, char **argv);

}  // namespace korimg
