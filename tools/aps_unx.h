// koraps as routines: the line preparation that the tests drive, the date
// and time of the header, and the whole program (built with
// KORAPS_NO_MAIN, without its own main).
#pragma once

#include <string>

namespace koraps {

// Expands the tabs of an input line (to every 8th column), lets a backspace
// move one column back, drops the newline and translates the character set
// iset (1 ISO Latin-1, 2 ISO 646 German; 0 and 3 leave the bytes) into out.
void tabs(const std::string &in, int iset, std::string &out);

// The date "dd.mm.yyyy" and the time "hh:mm:ss" (static buffers).
const char *qdate();
const char *qtime();

// Runs koraps with its command line, as the program does; its exit status.
int koraps_main(int argc, char **argv);

}  // namespace koraps
