// Fuzz target of the value splitter qqgval, which takes a terminated text:
// each input is split into 0 to 4 numbers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "toolframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  for (int n = 0; n <= 4; ++n) {
    double values[4];
    qqgval(text.c_str(), values, n);
  }
  return 0;
}
