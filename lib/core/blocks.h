// The nine global parameter blocks of the library.
//
// Every module reads and writes these records directly. Each block is one
// plain struct, defined once with static storage in blocks.cpp, so it is all
// zero at program start; none has a constructor or member initialisers.
//
// Arrays that the library indexes from 1 (axis 1..3, curve 1..30, alphabet
// 1..6, shield area 1..5, title line 1..4, clip window 1..4, ...) are declared
// one element longer and indexed from 1; element 0 is unused. The colour table
// `ivltab` alone is indexed from 0.
//
// Default notation in the comments:
//   P v  preset by the first level check of the process (level-0 option)
//   K v  stored by korini
//   D    computed by defvar
//   R v  stored by resall at the end of every korini
//   0    no default; zero until the named routine sets it
#pragma once

#include <cstdint>
#include <cstdio>

// Integer parameters.
struct Ivray {
  // Device and page
  int32_t idevic;     // output device code (families by range)          P 0; K 201 if 0
  int32_t nxpage;     // largest x plot coordinate (page width - 1)       P 2969
  int32_t nypage;     // largest y plot coordinate (page height - 1)      P 2099
  // Crossed axis systems
  int32_t icross;     // 1 = crossed axis system                          R 0
  int32_t nxcros;     // plot x where crossed axes meet                   0
  int32_t nycros;     // plot y where crossed axes meet                   0
  int32_t icrgiv;     // 1 = crossing point given in nxcros/nycros        R 0
  // Default axis geometry
  int32_t nxldef;     // default x axis length                            D
  int32_t nyldef;     // default y axis length                            D
  int32_t nxadef;     // default x of the axis-system corner              D
  int32_t nyadef;     // default y of the axis-system corner              D
  // Window and raster geometry
  int32_t iwnopt;     // 0 default, 1 position and size, 2 size given     P 0
  int32_t nwinx;      // window x position in screen pixels               0
  int32_t nwiny;      // window y position in screen pixels               0
  int32_t nwinw;      // window/raster width: request, then actual        0
  int32_t nwinh;      // window/raster height: request, then actual       0
  // Page, scaling and output line
  int32_t ipgmod;     // 0 as is, 1 turned, 2 never turned on PostScript  P 0
  int32_t iscmod;     // scaling mode 0 DOWN, 1 FULL, 2 NONE              P 0
  int32_t nbufln;     // output line length (80)                          0
  int32_t nbufpt;     // bytes held in the output line                    0
  int32_t isetfl;     // file name: 0 default, 1 setfil, 2 kept for run   P 0
  // Level and counters
  int32_t nlevel;     // library level 0..3                               K 1
  int32_t nwarns;     // warnings of this run                             K 0
  int32_t nplvec;     // vectors sent to the dispatcher                   K 0
  int32_t iscren;     // screen mode 0 ERAS, 1 NOER, 2 REVE               P 0
  int32_t iunmsg;     // message unit: 6 stdout, 15 error file, 0 off     P 6; R 6 unless 15
  int32_t icurcl;     // current colour index 0..255                      R 0, then foreground
  // Origin and axis system
  int32_t nxorig;     // origin shift x                                   R 0
  int32_t nyorig;     // origin shift y                                   R 0
  int32_t nxaxis;     // plot x of the lower left axis corner             R nxadef
  int32_t nyaxis;     // plot y of the lower left axis corner             R nyadef
  int32_t ntkmin;     // minor tick length                                R 16
  int32_t ntkmaj;     // major tick length                                R 24
  int32_t nzbex1;     // colour-bar extent term 1                         R 0
  int32_t nclpwn[5];  // clip window x0, y0, x1, y1 (1..4)                R 0, 0, nxpage, nypage
  // Per-axis settings, axes 1..3
  int32_t naxlen[4];  // axis lengths                                     R nxldef, nyldef, nyldef
  int32_t nticks[4];  // ticks per label step                             R 2
  int32_t ndigit[4];  // label digits (-1 integer labels)                 R 1
  int32_t ilabtp[4];  // label type                                       R 1
  int32_t nlbdis[4];  // label distance from the axis                     R 24
  int32_t iaxlin[4];  // 1 = axis line drawn                              R 1
  int32_t ilglab[4];  // log label form: 1 "10" raised, 2 number          R 2
  int32_t ilbexp[4];  // 1 = exponent labels (position corrected)         R 0
  int32_t ilogax[4];  // 1 = logarithmic scaling                          R 0
  int32_t nmylab[4];  // number of user labels (negative reversed)        R 0
  int32_t nnmdis[4];  // axis-name distance                               R 30
  int32_t ilbknd[4];  // label kind 0 numbers, 1 time, 2 geographic       R 0
  int32_t iaxend[4];  // labels at the axis ends 0..6                     R 0
  int32_t itcpos[4];  // tick position 0 outside, 1 inside, 2 centred     R 0
  int32_t ilbpos[4];  // 1 labels centred between ticks, 2 kept inside    R 0
  int32_t ilbori[4];  // label orientation 0 horizontal, else vertical    R 0
  // Text and axis options
  int32_t ifntyp;     // stroke-font type (above 10 filled)               R 1
  int32_t ipsfnt;     // 1 = PostScript hardware font selected            R 0
  int32_t ntitof;     // distance added to the title block                R 0
  int32_t nzbex3;     // colour-bar extent term 3                         R 85
  int32_t ilbjus;     // 1 = user labels justified 2 instead of 1         R 0
  int32_t nnmhgt;     // axis-name character height                       R 36
  int32_t icrvsw;     // curve switch, 0 while a map curve is drawn       R 1
  int32_t ivrdir;     // right y axis texts: 0 270 degrees, else 90       R 0
  int32_t itxctl;     // 1 = texts interpret the control characters       R 0
  int32_t izbpos;     // colour-bar position: 1 right                     R 1
  int32_t nzbex2;     // colour-bar extent term 2                         R 85
  int32_t icentr;     // centring: 1 requested, 2 done                    R 0
  int32_t izbar;      // 1 = next axis system carries a colour bar        R 0
  int32_t itimcl;     // 1 = time labels with colons                      R 0
  int32_t nclpbr;     // margin of the axis-system clip box               R -1
  int32_t nframe;     // frame thickness (0 none, negative inwards)       R 1
  int32_t nsymsz;     // marker symbol size                               R 36
  int32_t nmrkin;     // markers on curves: 0 none, n every n points      R 0
  int32_t ncrvch;     // curves after which attributes change             R 1
  int32_t ilntyp;     // current line style 0..7                          R 0
  int32_t icycmd;     // attribute cycling 0 none, 1 colours, 2 styles, 3 R 0
  int32_t ncurve;     // curve number for the legend store                R 1
  int32_t ntithg;     // title character height (0 current)               R 0
  int32_t iitalc;     // italic shear active for the character            R 0
  int32_t ncralf;     // current alphabet 1..6                            R 1
  int32_t nbsalf;     // base alphabet                                    R 1
  int32_t imixal;     // mixed alphabets enabled                          R 0
  int32_t itwoax;     // 1 = only lower x and left y axes                 R 0
  int32_t isplin;     // 1 = spline interpolation of curves               R 0
  int32_t iareol;     // 1 = outline drawn with filled areas              R 1
  int32_t nthkcv;     // curve thickness: parallel lines                  R 1
  int32_t inogrf;     // axis drawing suppressed (2 nothing measured)     R 0
  // Hidden lines and maps
  int32_t ihlhor;     // hidden lines: 1 ignore upper, 2 ignore lower     R 0
  int32_t ihlmod;     // 1 = hidden-line mode on                          R 0
  int32_t iprojc;     // map projection code                              R 0
  int32_t iazclp;     // 1 = azimuthal maps not clipped at clip angle     R 0
  int32_t iparst;     // conic standard parallels state                   R 0
  int32_t imapin;     // 1 = map lines subdivided in 1-degree steps       R 1
  int32_t iclpmd;     // map clipping 0 automatic, 1 none, 2 circular     R 0
  int32_t igeolb;     // default geographic label style                   R 0
  int32_t ishdch;     // 1 = characters of filled fonts are shaded        R 0
  int32_t nlegnd;     // number of legend entries                         R 0
  int32_t ifxdef;     // default fixed-pitch state of texts               R 0
  int32_t ibtrf;      // 1 = affine page transform applied                R 0
  int32_t ihlclr;     // 1 = hidden lines with side colours               R 0
  int32_t itimfm;     // time label format 0 hh:mm, 2 hh:mm:ss            R 0
  int32_t iclpcr;     // 1 = circular clipping active                     R 0
  // Shielding and text state
  int32_t nshreg;     // stored shield regions (0 no shield test)         R 0
  int32_t ishlow;     // owner code of new shield regions                 R 0
  int32_t nfrmes;     // frame thickness around texts                     R 0
  int32_t ieushf;     // 1 = national shift characters defined            R 0
  int32_t ineglg;     // 1 = nonpositive log values replaced              R 0
  int32_t ilogtc;     // minor ticks on log axes                          R 0
  int32_t inochk;     // 1 = no out-of-page check for texts               R 0
  int32_t ivltmd;     // current colour table 0..7                        via setvlt
  int32_t nangle;     // text angle in degrees                            via angle(0)
  int32_t nchhgt;     // character height in plot units                   via height(36)
  int32_t nalfsl;     // alphabet of the cached scale factors (0 none)    0
  int32_t imeasr;     // 1 = text is only measured                        0
  // Curve attributes
  int32_t ncrvcn;     // curve counter compared with ncrvch               R 1 (resatt)
  int32_t ncycix;     // index into the attribute cycles                  R 1 (resatt)
  int32_t ilegpd;     // 1 = next curve entered in the legend             R 1 (resatt)
  int32_t nsymbl;     // current marker symbol                            R 0 (resatt)
  // Dash pattern
  int32_t ndshct;     // number of pattern elements (1 solid)             via myline
  int32_t idshpn;     // element state 0 draw, 1 gap                      via myline
  int32_t ndshix;     // current element, 1-based                         via myline
  int32_t ilstpn;     // last pen code written to a VORMIX file           0
  // Shading
  int32_t ishang;     // shading angle 0..179                             via shdpat(0)
  int32_t ishcrs;     // 1 = cross hatching                               via shdpat(0)
  int32_t ishtyp;     // shading type 0..5 (0 no fill)                    via shdpat(0)
  int32_t ishdns;     // shading density 0..9                             via shdpat(0)
  int32_t nshlon;     // broken hatch: lines drawn per group              via shdpat(0)
  int32_t nshlof;     // broken hatch: lines skipped per group            via shdpat(0)
  int32_t isouth;     // 1 = southern conic map (mirrored)                0
  // Hidden-line sides
  int32_t ihlupc;     // colour of the upper side (-1 current)            0
  int32_t ihlsid;     // side state                                       0
  int32_t ihlupd;     // horizon update mode                              0
  int32_t ihllwc;     // colour of the lower side                         0
  int32_t imvpnd;     // deferred move of offset lines                    0
  // Text state saved at text start
  int32_t ialfbk;     // alphabet fallback of the previous character      0
  int32_t nhgtst;     // height at text start                             0
  int32_t imixac;     // mixed-alphabet switch                            0
  int32_t nalfrt;     // alphabet to return to                            0
  int32_t nclrst;     // colour at text start                             0
  int32_t ifxpit;     // fixed pitch                                      0
  int32_t ipl3d;      // 1 = points projected onto a 3-D axis plane       0
  // Stroke-font bookkeeping
  int32_t nstkof;     // first stroke index of the current alphabet       0
  int32_t nchwid;     // nominal character width of the font type         0
  int32_t nstkbs;     // stroke offset base                               0
  int32_t nalfct;     // registered alphabets                             0
  int32_t ncoorc;     // total coordinates registered                     0
  int32_t nstkct;     // total stroke indices registered                  0
  int32_t nshuse;     // 16-bit words used in the shield store            R 0
  int32_t nshusr;     // user shield regions                              0
  // Level-0 file and colour options
  int32_t ivltkp;     // 1 = next setvlt keeps the user's colour table    P 0
  int32_t iflmod;     // existing output file: 0 version, 1 overwrite, 2 stop  P 0
  int32_t nclpax[5];  // clip box of the axis system x0, y0, x1, y1       0
  int32_t nxaxen;     // plot x of the right end of the axis system       0
  int32_t nyaxen;     // plot y of the top of the axis system             0
  int32_t ishdcv;     // 1 = legend stores curve shading patterns         0
  int32_t imapgl;     // 1 = global azimuthal or elliptical map           0
  int32_t ilgpos;     // legend position 0 at nxlegp/nylegp, else corner  0
  int32_t nxlegp;     // legend position x                                0
  int32_t nylegp;     // legend position y                                0
  int32_t nbrkst[4];  // broken hatch: skip flag, drawn, skipped (1..3)   0
  int32_t nhatan;     // current hatch angle                              0
  int32_t imetfl;     // 1 = metafl was called                            0
  // Line geometry
  int32_t nlnwid;     // line width (1 thin)                              R 1
  int32_t nlncap;     // line cap 1 round, 2 square, else flat            R 2
  int32_t nlnjon;     // line join 0 sharp, else bevel                    R 2
  int32_t nplpts;     // points in the polyline buffer                    K 0
  int32_t inmjus[4];  // axis-name justification per axis                 R 0
  int32_t itxjus;     // text justification 0 left, 1 centred, else right R 0
  int32_t ititps;     // title position 0 above, else below               R 0
  int32_t imgmod;     // 1 = between imgini and imgfin                    R 0
  // Window device
  int32_t iclmod;     // X11 colour mode 0 NONE, 1 FULL, 2 CONT           P 0
  int32_t nbppix;     // bits per pixel of the display                    0
  int32_t ilbvjs[4];  // justification of vertical labels per axis        R 0
  int32_t iclpkp;     // 2 = clip window narrowed until endgrf            R 0
  int32_t nwinno;     // X window number 1..5                             0
  int32_t iwnfin;     // korfin: 0 wait and close, 1 wait and keep, 2 no wait  R 0
  int32_t inoleg;     // 1 = curves not entered in the legend             0
  int32_t nlegwd;     // legend box width                                 0
  int32_t nleght;     // legend box height                                0
  int32_t iswap;      // 1 = big-endian file data is byte-swapped         K 1
  // PostScript paper
  int32_t ihwpgf;     // 1 = hardware page size given                     P 0
  int32_t nhwpgw;     // hardware page width in 0.1 mm                    0
  int32_t nhwpgh;     // hardware page height in 0.1 mm                   0
  int32_t ihworf;     // 1 = PostScript origin given                      P 0
  int32_t nhworx;     // PostScript origin x in 0.1 mm                    0
  int32_t nhwory;     // PostScript origin y in 0.1 mm                    0
  int32_t ihlcur;     // current colour for hidden-line sides             0
  int32_t ix11md;     // X11 drawing mode 0 STOR, 1 NOST                  P 1
  // TIFF
  int32_t ntifox;     // x where an image read from TIFF is placed        R 0
  int32_t ntifoy;     // y where an image read from TIFF is placed        R 0
  int32_t ntifwn[5];  // TIFF window x, y, width, height (1..4)           0
  int32_t itifwn;     // 1 = TIFF window given                            R 0
};

// Real parameters.
struct Xvray {
  float xscale;       // device units per plot unit                       0
  float xsfact;       // scaling factor of the plot                       P 1.0
  float xpi;          // pi in single precision                           R 3.14159274
  float xdegrd;       // radians per degree                               R 0.0174532924
  float xeps;         // epsilon for real comparisons                     R 1e-35
  float xlnspc;       // line spacing in character heights                R 1.5
  float xmapcn;       // longitude of the map centre                      R 0
  float ymapcn;       // latitude of the map centre                       R 0
  float xexpsh;       // shift of exponents and indices                   R 0.6
  float xexphg;       // height of exponents and indices                  R 0.8
  float xitshr;       // italic shear divisor                             R 3.732
  float xoffln;       // offset of the current parallel copy              R 0
  float xpgoff;       // x offset of the current page (VORMIX, CGM)       P 0; R 0
  float xwidth;       // default character width factor                   R 1.0
  float xchspc;       // default extra character spacing                  R 0
  float xslant;       // default character slant                          R 0
  float xsymrt;       // marker symbol rotation in degrees                R 0
  float xazang;       // clip angle of azimuthal maps (radians)           R pi/2
  float xsinan;       // sine of the text angle                           via angle(0)
  float xcosan;       // cosine of the text angle                         via angle(0)
  float xdshrm;       // remaining length of the dash element             via myline
  float xhatsp;       // distance of hatch lines                          via shdpat(0)
  float xpenx;        // pen x of the polyline pipeline                   0
  float ypeny;        // pen y of the polyline pipeline                   0
  float xpitch;       // current pitch factor                             0
  float xpitdf;       // default pitch factor                             0
  float xspcur;       // current character spacing of a text              0
  float xwdcur;       // current width factor of a text                   0
  float xslcur;       // current slant of a text                          0
  float xvshft;       // current vertical shift of a text                 0
  float xtxpos;       // current text position x                          0
  float ytxpos;       // current text position y                          0
  float xneglg;       // replacement exponent for nonpositive log values  0
  float xtxst;        // text start x                                     0
  float ytxst;        // text start y                                     0
  float xbloff;       // extra baseline offset of a text                  0
  float xchgap;       // gap between characters in plot units             0
  float xclpcx;       // centre x of the clipping circle                  0
  float yclpcy;       // centre y of the clipping circle                  0
  float xclprd;       // radius of the clipping circle                    0
  float x3dscl;       // perspective scale                                0
  float x3dcx;        // perspective centre x                             0
  float y3dcy;        // perspective centre y                             0
  float xlnhgt;       // line height constant of the stroke fonts         0
  float xglyw;        // glyph width scale of the selected alphabet       0
  float xglyh;        // glyph height scale of the selected alphabet      0
  float xhtsin;       // sine of the current hatch angle                  0
  float xhtcos;       // cosine of the current hatch angle                0
  float xscla;        // x scaling start                                  0
  float xscle;        // x scaling end                                    0
  float xsclor;       // x first label                                    0
  float xsclst;       // x label step                                     0
  float yscla;        // y scaling start                                  0
  float yscle;        // y scaling end                                    0
  float ysclor;       // y first label                                    0
  float ysclst;       // y label step                                     0
  float zscl[5];      // colour-bar scaling start, end, first, step (1..4) 0
  float xusmin;       // user minimum of x                                0
  float xusmax;       // user maximum of x                                0
  float yusmin;       // user minimum of y                                0
  float yusmax;       // user maximum of y                                0
  float xscfac;       // x transform factor                               0
  float xscoff;       // x transform offset                               0
  float yscfac;       // y transform factor                               0
  float yscoff;       // y transform offset                               0
  float xlegof;       // legend offset in character heights               0
  float xpar1;        // first standard parallel of conic maps            0
  float xpar2;        // second standard parallel of conic maps           0
  float xconcn;       // centre term of conic maps                        0
  float xmplst;       // longitude of the last map point                  0
  float ymplst;       // latitude of the last map point                   0
  float xmitre;       // mitre limit factor of sharp joins                R 2.0
};

// Control block: streams, names, Tektronix bytes, text control characters,
// axis sides and colours, shield flags, dash pattern and shield store.
struct Control {
  FILE *ifpmsg;            // message stream (warnings, protocol box)    P stdout
  FILE *ifpplt;            // plot output stream                         0
  char cflnam[61];         // output file name                           0
  char cpagnm[5];          // page-format name                           P "DA4L"
  char cmetfl[5];          // file-format keyword                        K "VORM"
  unsigned char ctkold[7]; // 1 Tektronix mode byte, 2..6 last address   K GS
  char ctxctl[4];          // 1 exponent, 2 index, 3 back to base line   R '[', ']', '$'
  int32_t isetgr[5];       // drawing level of the sides 1..4            R 4, 2, 2, 4
  int32_t iaxclr[13];      // axis colours, 4 per axis (-1 current)      R -1
  int32_t ishaut[6];       // automatic shielding MESS..LEGE (1 on)      R 0
  int32_t ndshln[11];      // dash element lengths 1..10                 via myline
  int16_t ishbuf[1001];    // shield region store, words 1..1000         0
};

// Colour block.
struct Cycles {
  int32_t icyltp[31];  // line-style slot of curve 1..30                  R (n-1) mod 8
  int32_t icyclr[31];  // colour of curve 1..30                           R named colour
  int32_t iclrnm[10];  // indices of WHIT, RED, GREE, YELL, BLUE, ORAN, CYAN, MAGE, BLAC  via setvlt
  int32_t ivltab[256]; // colour table 0..255, r*65536 + g*256 + b        via setvlt
  int32_t nshpat;      // current shading pattern                         via shdpat(0)
};

// Font block.
struct Fonts {
  char cpsfnt[42];      // PostScript font name                           0
  int16_t ipswid[147];  // widths of the codes 32..177 (entries 1..146)   0
  int32_t ieuchr[8];    // shift characters GERM..CIRC (1..7, 0 none)     0
  int32_t imxalf[7];    // mixed-alphabet definitions 1..6                R 0
  int32_t nalfch[7];    // characters of alphabet 1..6                    0
  int32_t ialfbs[7];    // 1 = full base alphabet                         0
  int32_t ialfwd[7];    // width divisor of the glyph coordinates         0
  int32_t ialfht[7];    // height divisor of the glyph coordinates        0
  int32_t ialfsk[7];    // stroke-table marker                            0
  int32_t ialfco[7];    // coordinate-table marker                        0
  float xalfsp[7];      // default character-spacing ratio                0
  int32_t imxbeg[7];    // mixed alphabet: first character                0
  int32_t imxend[7];    // mixed alphabet: last character                 0
  float xposrg[21];     // text position registers 1..20                  0
  float xshdpt[201];    // outline x of a filled glyph, points 1..200     0
  float yshdpt[201];    // outline y of a filled glyph, points 1..200     0
};

// Scaling block.
struct Scales {
  int32_t iautos[4];  // 1 = automatic scaling of axis 1..3               R 0
  float xautmn[4];    // data minima for automatic scaling                0
  float xautmx[4];    // data maxima for automatic scaling                0
  float xpl3d[10];    // 3-D plane: corner 1..3, x dir 4..6, y dir 7..9   0
  float xpmat[13];    // perspective rows x, y, denominator (1..12)       0
  float xbtrf[7];     // affine page transform a..f (1..6)                0
};

// Axis names and title lines.
struct Titles {
  char cxname[61];     // name of the x axis                              R ""
  char cyname[61];     // name of the y axis                              R ""
  char czname[61];     // name of the colour bar                          R ""
  char ctitle[5][61];  // title lines 1..4                                R ""
};

// User axis labels: label k of axis a is entry 20 * (a - 1) + k.
struct Labels {
  char cmylab[61][17];  // entries 1..60, 16 characters each              R ""
};

// Legend line attributes by curve 1..30.
struct Legend {
  int32_t ilglin[31];  // line style (-1 markers only)
  int32_t ilgclr[31];  // colour
  int32_t ilgpat[31];  // shading pattern (-1 not shaded)
  int32_t ilgthk[31];  // curve thickness
  int32_t ilgsym[31];  // marker symbol (-1 none)
};

extern Ivray g_ivray;
extern Xvray g_xvray;
extern Control g_control;
extern Cycles g_cycles;
extern Fonts g_fonts;
extern Scales g_scales;
extern Titles g_titles;
extern Labels g_labels;
extern Legend g_legend;
