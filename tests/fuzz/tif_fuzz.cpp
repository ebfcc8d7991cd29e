// Fuzz target of kortif's own TIFF reading: its file check with the tag
// values, then the PostScript route, which reads the colour map and the rows
// itself, and the image-file route through the library's TIFF reader. The
// first byte of the input chooses the route and a window of the file; the
// rest is the TIFF file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tif_dec.h"
#include "work_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static fuzzdir::WorkDir dir("tif");
  static const int env = setenv("KORVAL", dir.name.c_str(), 1);  // the usage log goes there
  (void)env;
  const std::string file = dir.name + "/in.tif";
  std::FILE *fp = std::fopen(file.c_str(), "wb");
  if (!fp) std::abort();
  std::fwrite(data + 1, 1, size - 1, fp);
  std::fclose(fp);

  // The check alone: tag values of a file it accepts are usable sizes.
  kortif::TiffTags tags;
  if (kortif::chkfil(file, tags) == 0 && (tags.width < 1 || tags.height < 1)) std::abort();

  static const char *const kRoutes[4] = {"PSCL", "POST", "IMAG", "-I"};
  std::vector<std::string> args = {"kortif", file, kRoutes[data[0] & 3], "F=out"};
  if (data[0] & 4) args.push_back("W=" + std::to_string(data[0] >> 3 & 7) + ",1,5,3");
  if (data[0] & 0x40) args.push_back("NOR");
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd) || chdir(dir.name.c_str()) != 0) std::abort();
  kortif::kortif_main(static_cast<int>(args.size()), argv.data());
  if (chdir(cwd) != 0) std::abort();
  for (const std::string &f : fuzzdir::files_of(dir.name)) {
    if (f != "in.tif") std::remove((dir.name + "/" + f).c_str());
  }
  return 0;
}
