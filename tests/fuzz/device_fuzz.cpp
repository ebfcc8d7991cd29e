// Fuzz target of the device-record reader: walks the input as device.dat
// with the options of every program and splits each emulation line into its
// keyword and numbers, as kordrv_nw does before it checks them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const DeviceFileOptions kOptions[3] = {
      {true, true},    // kordrv_nw
      {false, true},   // the image tools
      {false, false},  // the front end's list
  };
  for (const DeviceFileOptions &opt : kOptions) {
    std::FILE *fp = size == 0 ? std::fopen("/dev/null", "rb")
                              : fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!fp) return 0;
    walk_devices(fp, opt, [](const DeviceRecord &rec) {
      // The walker refuses longer lines; the program relies on it.
      if (rec.emulation.size() > 80 || rec.cmd1.size() > 80 || rec.cmd2.size() > 80) {
        std::abort();
      }
      const Emulation e = split_emulation(rec.emulation);
      for (double v : e.value) {
        if (!std::isfinite(v)) std::abort();  // bad numbers are flagged, never kept
      }
      (void)shell_quote(rec.name);
      return false;
    });
    std::fclose(fp);
  }
  return 0;
}
