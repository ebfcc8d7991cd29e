/* KORVAL: device-independent scientific plotting library. The user-callable
 * routines, with C linkage. Texts are terminated character arrays, integers
 * and reals are passed by value, arrays by address. */
#ifndef KORVAL_H
#define KORVAL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Start-up, termination and output selection */
void korini(void);
void korfin(void);
void metafl(const char *cfmt);
void korlog(const char *ctag);
float getver(void);
int getplv(void);

/* Level-0 options and queries */
void page(int nx, int ny);
void pagmod(const char *copt);
void sclfac(float xfac);
void sclmod(const char *copt);
void scrmod(const char *copt);
void clrmod(const char *copt);
void x11mod(const char *copt);
void setfil(const char *cfil);
void winsiz(int nw, int nh);
void hwpage(int nw, int nh);
void hworig(int nx, int ny);
void unit(int nu);
const char *getfil(void);
int getclr(void);
const char *getvlt(void);
int getbpp(void);
void setind(int i, float xr, float xg, float xb);
void getind(int i, float *xr, float *xg, float *xb);
void myvlt(const float *xr, const float *xg, const float *xb, int n);
void revscr(void);
void setpag(const char *cpag);
void setvlt(const char *cvlt);

/* Colours, erasing and terminal output */
void setclr(int n);
void color(const char *cname);
void erase(void);
void sendbf(void);

/* Lines and line styles */
void line(int nx1, int ny1, int nx2, int ny2);
void pagera(void);
void solid(void);
void dot(void);
void dash(void);
void chndsh(void);
void chndot(void);
void dashm(void);
void dotl(void);
void dashl(void);
void lintyp(int ntyp);
void myline(const int *nray, int n);
/* A polyline in page coordinates (reals): neither the origin shift nor the
 * line style applies. */
void xmove(float x, float y);
void xdraw(float x, float y);

/* Pages, boxes and sectors */
void newpag(void);
void recfll(int nx, int ny, int nw, int nh, int ncol);
void sector(int nx, int ny, int nr1, int nr2, float alpha, float beta, int ncol);

/* Areas */
void areaf(const int *nx, const int *ny, int n);

/* Shielding */
void shield(const char *carea, const char *cmode);
void shlrec(int nx, int ny, int nw, int nh);
void shlrct(int nx, int ny, int nw, int nh, float angle);
void shlres(int n);

/* Text and shading settings */
void height(int nh);
void angle(int nang);
void shdpat(int ipat);
void mypat(int iang, int ityp, int idens, int icross);

/* Text */
void messag(const char *ctext, int nx, int ny);
int nlmess(const char *ctext);
void koralf(void);
void complx(void);
void psfont(const char *cfont);
void chaspc(float x);
void eushft(const char *cnat, const char *cshift);

/* Raster images and TIFF */
void imgini(void);
void imgfin(void);
void wpixel(int x, int y, int colour);
void wpixls(const unsigned char *buf, int x, int y, int nw, int nh);
void wpxrow(const unsigned char *row, int x, int y, int n);
void rpixel(int x, int y, int *colour);
void rpixls(unsigned char *buf, int x, int y, int nw, int nh);
void rpxrow(unsigned char *row, int x, int y, int n);
void rimage(const char *cfil);
void wimage(const char *cfil);
void rtiff(const char *cfil);
void wtiff(const char *cfil);
void tifwin(int nx, int ny, int nw, int nh);

/* Axis systems and maps */
void graf(float xa, float xe, float xorg, float xstp, float ya, float ye, float yorg, float ystp);
void endgrf(void);
void projct(const char *ckey);
void grafmp(float xa, float xe, float xorg, float xstp, float ya, float ye, float yorg, float ystp);
void curvmp(float *xlon, float *ylat, int n);
/* Starts the curve attributes afresh: curve counter, attribute cycle and
 * marker symbol. */
void resatt(void);

/* User coordinates of the current axis system, between graf and endgrf.
 * Plot coordinates of one user value, rounded (a huge or undefined result
 * saturates at +-1e9) and unrounded; n points converted in place, each
 * result clamped to +-1e6; a line moved to and drawn to points in user
 * coordinates. */
int nxposn(float x);
int nyposn(float y);
float xposn(float x);
float yposn(float y);
void trfrel(float *x, float *y, int n);
void rlstrt(float x, float y);
void rlconn(float x, float y);
/* Plot coordinates of a geographic point (degrees) in the current map axis
 * system, between grafmp and endgrf. */
void pos2pt(float xlon, float ylat, float *xp, float *yp);

/* Helpers */
void sortr2(float *x, float *y, int n, const char *copt);
/* Length of a text without its trailing blanks; upper-casing of a..z in
 * place. */
int trmlen(const char *s);
void upstr(char *s);
/* Numbers as text: intcha writes the decimal digits of v (at most 12
 * bytes with the terminating null), fcha writes x with n decimals (n < 0:
 * rounded to an integer) into flen(x, n) + 1 bytes; both return the number
 * of characters written, intlen and flen that number without writing. */
int intcha(int v, char *dst);
int intlen(int v);
int fcha(float x, int n, char *dst);
int flen(float x, int n);
/* Bit fields: v shifted left by a, its top n bits kept, shifted right by
 * b and combined with c by OR. Byte order: the bytes of each of n words
 * reversed in place. */
int32_t bitsi4(int n, int32_t v, int a, int32_t c, int b);
int16_t bitsi2(int n, int16_t v, int a, int16_t c, int b);
void swapi2(int16_t *a, int n);
void swapi4(int32_t *a, int n);
/* x where the line through (x1, y1) and (x2, y2) meets the horizontal line
 * y (x1 when the line is horizontal); ycut likewise with the vertical line
 * x (y1 when the line is vertical). */
float xcut(float x1, float y1, float x2, float y2, float y);
float ycut(float x1, float y1, float x2, float y2, float x);

#ifdef __cplusplus
}
#endif

#endif /* KORVAL_H */
