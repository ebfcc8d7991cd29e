// Parameter defaults: the presets of the level-0 options, the default axis
// geometry, the curve-attribute reset and resall, which gives every plot
// parameter its default at the end of korini.
#include <cstdio>
#include <cstring>

#include "core/blocks.h"
#include "core/kernel.h"

void qqpset() {
  g_ivray.iunmsg = 6;
  g_control.ifpmsg = stdout;
  g_ivray.idevic = 0;
  g_ivray.iscren = 0;
  g_ivray.isetfl = 0;
  g_ivray.iflmod = 0;
  g_ivray.iwnopt = 0;
  g_ivray.ihwpgf = 0;
  g_ivray.ihworf = 0;
  g_ivray.nxpage = 2969;
  g_ivray.nypage = 2099;
  std::strcpy(g_control.cpagnm, "DA4L");
  g_ivray.iscmod = 0;
  g_xvray.xsfact = 1.0f;
  g_ivray.ipgmod = 0;
  g_xvray.xpgoff = 0.0f;
  g_ivray.iclmod = 0;
  g_ivray.ivltkp = 0;
  g_ivray.ix11md = 1;
}

void defvar() {
  Ivray &iv = g_ivray;
  iv.nxldef = static_cast<int32_t>(2.0f * static_cast<float>(iv.nxpage + 1) / 3.0f + 0.5f);
  iv.nyldef = static_cast<int32_t>(2.0f * static_cast<float>(iv.nypage + 1) / 3.0f + 0.5f);
  iv.nxadef = (iv.nxpage - iv.nxldef) / 2;
  iv.nyadef = iv.nypage - 300;
}

void resatt() {
  g_ivray.ncrvcn = 1;
  g_ivray.ncycix = 1;
  g_ivray.ilegpd = 1;
  g_ivray.nsymbl = 0;
}

namespace {

void fill3(int32_t *a, int32_t v) { a[1] = a[2] = a[3] = v; }

}  // namespace

void resall() {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;

  // 1. Constants; the page offset of the multi-page files starts at 0.
  xv.xpi = 3.14159274f;
  xv.xdegrd = 0.0174532924f;
  xv.xeps = 1.0e-35f;
  xv.xpgoff = 0.0f;

  // 2. Solid lines.
  const int solid_pattern[1] = {1};
  myline(solid_pattern, 1);

  // 3. Colour index.
  iv.icurcl = 0;

  // 4. Colour table; its foreground colour is selected, which writes the
  // first colour item of a plot file.
  setvlt(iv.idevic == 501 ? "rgrey" : "rainbo");

  // 5. Line spacing and message unit; the error file of a terminal stays.
  xv.xlnspc = 1.5f;
  if (iv.iunmsg != 15) {
    iv.iunmsg = 6;
    g_control.ifpmsg = stdout;
  }

  // 6. Axis geometry and per-axis settings.
  iv.nxorig = 0;
  iv.nyorig = 0;
  iv.nxaxis = iv.nxadef;
  iv.nyaxis = iv.nyadef;
  iv.ntkmin = 16;
  iv.ntkmaj = 24;
  iv.nzbex1 = 0;
  iv.nclpwn[1] = 0;
  iv.nclpwn[2] = 0;
  iv.nclpwn[3] = iv.nxpage;
  iv.nclpwn[4] = iv.nypage;
  xv.xmapcn = 0.0f;
  xv.ymapcn = 0.0f;
  g_titles.cxname[0] = '\0';
  g_titles.cyname[0] = '\0';
  g_titles.czname[0] = '\0';
  iv.naxlen[1] = iv.nxldef;
  iv.naxlen[2] = iv.nyldef;
  iv.naxlen[3] = iv.nyldef;
  fill3(iv.nticks, 2);
  fill3(iv.ndigit, 1);
  fill3(iv.ilabtp, 1);
  fill3(iv.nlbdis, 24);
  fill3(iv.iaxlin, 1);
  fill3(iv.ilglab, 2);
  fill3(iv.ilbexp, 0);
  fill3(iv.ilogax, 0);
  fill3(iv.nmylab, 0);
  fill3(iv.nnmdis, 30);
  fill3(iv.ilbknd, 0);
  fill3(iv.iaxend, 0);
  fill3(iv.itcpos, 0);
  fill3(g_scales.iautos, 0);
  fill3(iv.ilbpos, 0);
  fill3(iv.ilbori, 0);
  fill3(iv.inmjus, 0);
  fill3(iv.ilbvjs, 0);
  iv.ifntyp = 1;
  iv.ipsfnt = 0;

  // 7. Character height, exponents and title offset.
  height(36);
  xv.xexpsh = 0.6f;
  xv.xexphg = 0.8f;
  iv.ntitof = 0;
  iv.nzbex3 = 85;

  // 8. Titles, text control and user labels.
  for (int k = 1; k <= 4; ++k) g_titles.ctitle[k][0] = '\0';
  iv.ilbjus = 0;
  iv.nnmhgt = 36;
  iv.icrvsw = 1;
  iv.ivrdir = 0;
  iv.itxctl = 0;
  g_control.ctxctl[1] = '[';
  g_control.ctxctl[2] = ']';
  g_control.ctxctl[3] = '$';
  for (int k = 1; k <= 60; ++k) g_labels.cmylab[k][0] = '\0';
  iv.izbpos = 1;
  iv.nzbex2 = 85;
  iv.icentr = 0;
  iv.izbar = 0;
  iv.itimcl = 0;

  // 9. Text angle, frames, symbols and curves.
  angle(0);
  iv.nclpbr = -1;
  iv.nframe = 1;
  iv.nsymsz = 36;
  iv.nmrkin = 0;
  iv.ncrvch = 1;
  iv.ilntyp = 0;
  iv.icycmd = 0;
  iv.ncurve = 1;

  // 10. Curve attributes.
  resatt();

  // 11. Curve cycles: style slot and named colour repeat every 8 curves.
  for (int n = 1; n <= 30; ++n) {
    g_cycles.icyltp[n] = (n - 1) % 8;
    g_cycles.icyclr[n] = g_cycles.iclrnm[((n - 1) % 8) + 1];
  }

  // 12. Alphabets.
  iv.ntithg = 0;
  iv.iitalc = 0;
  xv.xitshr = 3.732f;
  iv.ncralf = 1;
  iv.nbsalf = 1;
  iv.imixal = 0;
  for (int k = 1; k <= 6; ++k) g_fonts.imxalf[k] = 0;
  iv.itwoax = 0;
  iv.isplin = 0;

  // 13. Shading, areas, hidden lines, maps and clipping; axis sides and
  // colours.
  shdpat(0);
  iv.iareol = 1;
  xv.xoffln = 0.0f;
  iv.nthkcv = 1;
  iv.inogrf = 0;
  iv.ihlhor = 0;
  iv.ihlmod = 0;
  iv.iprojc = 0;
  iv.iazclp = 0;
  iv.iparst = 0;
  iv.imapin = 1;
  iv.iclpmd = 0;
  iv.igeolb = 0;
  g_control.isetgr[1] = 4;
  g_control.isetgr[2] = 2;
  g_control.isetgr[3] = 2;
  g_control.isetgr[4] = 4;
  for (int k = 1; k <= 12; ++k) g_control.iaxclr[k] = -1;
  xv.xwidth = 1.0f;
  xv.xchspc = 0.0f;
  iv.ishdch = 0;
  iv.nlegnd = 0;
  iv.ifxdef = 0;
  xv.xslant = 0.0f;
  xv.xsymrt = 0.0f;
  iv.ibtrf = 0;
  iv.ihlclr = 0;
  iv.itimfm = 0;
  iv.iclpcr = 0;

  // 14. Shielding, line geometry and the remaining switches.
  iv.nshuse = 0;
  iv.nshreg = 0;
  for (int k = 1; k <= 5; ++k) g_control.ishaut[k] = 0;
  iv.ishlow = 0;
  iv.nfrmes = 0;
  iv.ieushf = 0;
  xv.xazang = xv.xpi / 2.0f;
  iv.ineglg = 0;
  iv.ilogtc = 0;
  iv.inochk = 0;
  iv.nlnwid = 1;
  iv.nlncap = 2;
  iv.nlnjon = 2;
  xv.xmitre = 2.0f;
  iv.ititps = 0;
  iv.itxjus = 0;
  iv.imgmod = 0;
  iv.iclpkp = 0;
  iv.iwnfin = 0;
  iv.ntifox = 0;
  iv.ntifoy = 0;
  iv.itifwn = 0;
  iv.icross = 0;
  iv.icrgiv = 0;

  // 15. Last, the default stroke-font set.
  koralf();
}
