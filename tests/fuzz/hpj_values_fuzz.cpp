// Fuzz target of korhpj's H= splitter qqgval: a value it accepts is a page
// of two finite sizes in (0, 1e6].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hpj_unx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  double w = -1.0, h = -1.0;
  if (korhpj::qqgval(text, &w, &h) == 0) {
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0.0) || !(h > 0.0) || w > 1e6 || h > 1e6) {
      std::abort();
    }
  }
  return 0;
}
