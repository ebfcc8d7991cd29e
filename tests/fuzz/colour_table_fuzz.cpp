// Fuzz target of the colour-table reader qqsvlt, which reads a named file:
// each input is written to one temporary file of the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolframe.h"
#include "work_dir.h"

namespace {

// The file in a private directory of the run, removed with it at the end.
const std::string &table_file() {
  static const fuzzdir::WorkDir dir("vlt");
  static const std::string name = dir.name + "/table.vlt";
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &name = table_file();
  std::FILE *fp = std::fopen(name.c_str(), "wb");
  if (!fp) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, fp) != size) std::abort();
  std::fclose(fp);
  static ColourTable table;
  if (qqsvlt(name.c_str(), table) == 0 && (table.nentry < 0 || table.nentry > 256)) {
    std::abort();  // the table's count must stay inside its arrays
  }
  return 0;
}
