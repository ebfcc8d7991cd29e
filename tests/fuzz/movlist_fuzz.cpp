// Fuzz target of kormov's list reader: the input is the list file. The
// names it keeps are at most 10000, each a whole line of at most 60
// characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mov_all.h"
#include "work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static fuzzdir::WorkDir dir("movlist");
  const std::string file = dir.name + "/film.mov";
  std::FILE *fp = std::fopen(file.c_str(), "wb");
  if (!fp) std::abort();
  std::fwrite(data, 1, size, fp);
  std::fclose(fp);
  std::vector<std::string> names;
  const int status = kormov::get_names(file, names);
  if (status < 0 || status > 1 || names.size() > kormov::kMaxNames) std::abort();
  size_t lines = 0;
  for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
  if (size > 0 && data[size - 1] != '\n') ++lines;
  if (names.size() > lines) std::abort();
  for (const std::string &n : names) {
    if (n.size() > 60 || n.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
