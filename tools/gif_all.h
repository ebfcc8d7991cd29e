// korgif as a routine: the fuzz harness runs the whole program in-process
// (built with KORGIF_NO_MAIN, so that the program's own main is left out).
#pragma once

namespace korgif {

// Runs korgif with its command line, as the program does; its exit status.
int korgif_main(int argc, char **argv);

}  // namespace korgif
