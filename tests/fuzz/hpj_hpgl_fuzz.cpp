// Fuzz target of korhpj's HPGL reader into the vector buffer, followed by
// the rasteriser of the printer that the input's first two bytes choose.
#include "hpj_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzzhpj::convert(korhpj::hpg001, data, size);
}
