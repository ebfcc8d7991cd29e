// kormov as routines: its list reader (which the fuzz harness drives) and
// the whole program (built with KORMOV_NO_MAIN, without its own main).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kormov {

constexpr size_t kMaxNames = 10000;  // names a list keeps

// Reads the image file names of a list file, one a line (up to 10000; a
// line longer than 60 characters is reported and skipped). 0; 1 after a
// message on a skipped line or a list that is too long (the names read are
// kept); 2 when the file cannot be opened (after " >>>> File error in %s").
int get_names(const std::string &file, std::vector<std::string> &names);

// Runs kormov with its command line, as the program does; its exit status.
int kormov_main(int argc, char **argv);

}  // namespace kormov
