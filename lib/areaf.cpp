// Area filling and shading patterns.
#include "blocks.h"
#include "kernel.h"

namespace {

// Codes of the predefined patterns 0..17: angle * 1000 + type * 100 +
// density * 10 + crossing.
const int kPatterns[18] = {0,     45150, 150450, 135150, 45450, 45151, 135210, 45451, 30140,
                           45211, 151,   45310,  70470,  45311, 451,   45210,  100,   550};

}  // namespace

// All four range checks run even after one has failed, since |= does not short-circuit; if one
// reports a bad value, the previous pattern stays in force untouched.
void mypat(int iang, int ityp, int idens, int icross) {
  chkini("mypat");
  int bad = jqqval(iang, 0, 179);
  bad |= jqqval(icross, 0, 1);
  bad |= jqqval(ityp, 0, 5);
  bad |= jqqval(idens, 0, 9);
  if (bad) return;
  Ivray &iv = g_ivray;
  iv.ishang = iang;
  iv.ishcrs = icross;
  iv.ishtyp = ityp;
  iv.ishdns = idens;
  g_cycles.nshpat = iang * 1000 + ityp * 100 + idens * 10 + icross;
  // Line distance and grouping by type; type 0 changes neither.
  switch (ityp) {
    case 1:
    // Denser numbers widen the spacing here: density 0 gives 2, density 9 gives 47.
    case 5: g_xvray.xhatsp = static_cast<float>(5 * idens + 2); break;
    case 2:
      g_xvray.xhatsp = 20.0f;
      iv.nshlon = 2;
      iv.nshlof = idens + 1;
      break;
    case 3:
      g_xvray.xhatsp = 15.0f;
      iv.nshlon = 3;
      iv.nshlof = idens + 1;
      break;
    case 4:
      g_xvray.xhatsp = 1.0f;
      iv.nshlon = 8;
      iv.nshlof = 5 * idens + 5;
      break;
    default: break;
  }
}

void shdpat(int ipat) {
  chkini("shdpat");
  if (ipat < 0) {
    warni1(2, ipat);
    return;
  }
  // Numbers above 17 are taken as pattern codes themselves. Pattern 5 gives 45451: angle 45, type
  // 4, density 5, crossing 1.
  const int code = ipat <= 17 ? kPatterns[ipat] : ipat;
  mypat(code / 1000, (code % 1000) / 100, (code % 100) / 10, code % 2);
  // Must follow mypat, which stores the composed code in the same field; for pattern 5 this
  // replaces 45451 by 5.
  g_cycles.nshpat = ipat;
}
