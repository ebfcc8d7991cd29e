// Fuzz target of the instruction alphabet and the mixed alphabets: texts
// drawn with messag and measured with nlmess on the in-memory raster. No
// routine defines mixed alphabets, so the target sets the fields as a
// program's block data would: the instructions between '{' and '}', the
// Greek alphabet between '<' and '>'. The first byte of an input chooses
// the font, the text height and the angle; the rest, up to its first zero
// byte, is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"
#include "korval.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static const bool ready = [] {
    korlog("none");
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  const std::string first = text.substr(0, text.find('\0'));

  qqpset();
  metafl("VIRT");
  korini();
  unit(0);
  if (data[0] & 1) complx();
  height(10 + (data[0] >> 1 & 7) * 15);
  angle((data[0] >> 4) * 24);
  g_fonts.imxalf[1] = 7;
  g_fonts.imxbeg[1] = '{';
  g_fonts.imxend[1] = '}';
  g_fonts.imxalf[2] = 2;
  g_fonts.imxbeg[2] = '<';
  g_fonts.imxend[2] = '>';
  g_ivray.imixal = 1;
  messag(first.c_str(), 400, 300);
  (void)nlmess(first.c_str());
  messag(first.c_str(), -2000, 5000);  // far off the page
  korfin();
  return 0;
}
