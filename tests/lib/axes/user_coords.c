/* An application program in C that draws in the user coordinates of an
 * axis system through the public header alone: the transform of single
 * values and of arrays, a curve of rlstrt and rlconn, a line at the plot
 * coordinates that nxposn and nyposn give, a polyline in page coordinates,
 * the map transform, and the text and bit helpers. The plot goes to an
 * HPGL file (4 plotter units per plot unit, y upwards from the lower page
 * edge), whose points are compared with what the scaling of graf gives.
 * Exit status 0 when every check holds. */
#define _POSIX_C_SOURCE 200809L

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "korval.h"

static int checks = 0;
static int failures = 0;

#define CHECK(cond, ...)                                                 \
  do {                                                                   \
    ++checks;                                                            \
    if (!(cond)) {                                                       \
      ++failures;                                                        \
      fprintf(stderr, "%s:%d: failed: %s: ", __FILE__, __LINE__, #cond); \
      fprintf(stderr, __VA_ARGS__);                                      \
      fputc('\n', stderr);                                               \
    }                                                                    \
  } while (0)

/* The default page DA4L is 2970 by 2100 plot units: largest y 2099. */
#define NYPAGE 2099
/* graf on the default page: lower left corner and axis lengths. */
#define X0 494
#define Y0 1799
#define LX 1980
#define LY 1400

/* One point of the HPGL file: the pen colour it was drawn in, 1 for a draw
 * (PD) and 0 for a move (PU), and the plotter coordinates. */
struct Point {
  int colour;
  int down;
  long x, y;
};

#define MAXPOINTS 20000
static struct Point points[MAXPOINTS];
static int npoints = 0;

/* Reads the HPGL file into points; returns 0 when it cannot be read. */
static int read_hpgl(const char *name) {
  FILE *f = fopen(name, "r");
  char item[64];
  int len = 0, c, colour = 1;
  if (f == NULL) return 0;
  while ((c = fgetc(f)) != EOF) {
    if (c == '\n' || c == '\r' || c == ' ') continue;
    if (c != ';') {
      if (len < (int)sizeof item - 1) item[len++] = (char)c;
      continue;
    }
    item[len] = '\0';
    len = 0;
    if (strncmp(item, "SP", 2) == 0) {
      colour = atoi(item + 2);
    } else if ((strncmp(item, "PD", 2) == 0 || strncmp(item, "PU", 2) == 0) &&
               npoints < MAXPOINTS) {
      struct Point *p = &points[npoints];
      if (sscanf(item + 2, "%ld,%ld", &p->x, &p->y) == 2) {
        p->colour = colour;
        p->down = item[1] == 'D';
        ++npoints;
      }
    }
  }
  fclose(f);
  return 1;
}

/* The points drawn in one colour, in file order; returns their count. */
static int points_of(int colour, struct Point *out, int max) {
  int i, n = 0;
  for (i = 0; i < npoints; ++i) {
    if (points[i].colour == colour && n < max) out[n++] = points[i];
  }
  return n;
}

/* Plotter coordinates of a point in plot coordinates (reals). */
static long hpgl_x(double x) { return (long)floor(4.0 * x + 0.5); }
static long hpgl_y(double y) { return (long)floor(4.0 * (NYPAGE - y) + 0.5); }

#define NCURVE 41
/* The curve in user coordinates, and the plot coordinates that the scaling
 * of its axis system gives them (kept, since a later axis system changes
 * the scaling). */
static float cx[NCURVE], cy[NCURVE];
static double px[NCURVE], py[NCURVE];
static int nx[2], ny[2];

static void check_transform(void) {
  float tx[4] = {0.0f, 10.0f, 1.0e9f, -1.0e9f};
  float ty[4] = {0.0f, 100.0f, -1.0e9f, 1.0e9f};
  int i;

  /* The axis ends, and the axis lengths between them. */
  CHECK(nxposn(0.0f) == X0, "nxposn(0) = %d", nxposn(0.0f));
  CHECK(nyposn(0.0f) == Y0, "nyposn(0) = %d", nyposn(0.0f));
  CHECK(nxposn(10.0f) - nxposn(0.0f) == LX - 1, "x axis from %d to %d", nxposn(0.0f),
        nxposn(10.0f));
  CHECK(nyposn(0.0f) - nyposn(100.0f) == LY - 1, "y axis from %d to %d", nyposn(0.0f),
        nyposn(100.0f));

  /* Values between the ends: the linear scaling, unrounded and rounded
   * (0.5 added, then cut). */
  CHECK(fabs(xposn(2.5f) - (X0 + 2.5 * (LX - 1) / 10.0)) < 1e-3, "xposn(2.5) = %f", xposn(2.5f));
  CHECK(nxposn(1.0f) == 692, "nxposn(1) = %d (691.9 rounded)", nxposn(1.0f));
  CHECK(nxposn(2.5f) == 989, "nxposn(2.5) = %d (988.75 rounded)", nxposn(2.5f));
  CHECK(fabs(yposn(20.0f) - (Y0 - 20.0 * (LY - 1) / 100.0)) < 1e-3, "yposn(20) = %f", yposn(20.0f));
  CHECK(nyposn(20.0f) == 1519, "nyposn(20) = %d (1519.2 rounded)", nyposn(20.0f));
  CHECK(yposn(60.0f) < yposn(40.0f), "larger y lies higher: %f, %f", yposn(60.0f), yposn(40.0f));

  /* Values without a position stay bounded. */
  CHECK(nxposn(1.0e30f) == 1000000000, "nxposn(1e30) = %d", nxposn(1.0e30f));
  CHECK(nxposn(-1.0e30f) == -1000000000, "nxposn(-1e30) = %d", nxposn(-1.0e30f));
  CHECK(nyposn((float)NAN) == 1000000000, "nyposn(NaN) = %d", nyposn((float)NAN));

  /* Arrays: the same transform, clamped at 1e6. */
  trfrel(tx, ty, 4);
  CHECK(tx[0] == xposn(0.0f) && tx[1] == xposn(10.0f), "trfrel x: %f %f", tx[0], tx[1]);
  CHECK(ty[0] == yposn(0.0f) && ty[1] == yposn(100.0f), "trfrel y: %f %f", ty[0], ty[1]);
  CHECK(tx[2] == 1.0e6f && tx[3] == -1.0e6f, "trfrel x clamp: %f %f", tx[2], tx[3]);
  CHECK(ty[2] == 1.0e6f && ty[3] == -1.0e6f, "trfrel y clamp: %f %f", ty[2], ty[3]);
  trfrel(tx, ty, 0);
  CHECK(tx[0] == xposn(0.0f), "trfrel with n = 0 changed the array: %f", tx[0]);

  /* The helpers of the clipping code. */
  CHECK(xcut(0.0f, 0.0f, 10.0f, 20.0f, 5.0f) == 2.5f, "xcut = %f",
        xcut(0.0f, 0.0f, 10.0f, 20.0f, 5.0f));
  CHECK(xcut(1.0f, 2.0f, 3.0f, 2.0f, 7.0f) == 1.0f, "xcut of a horizontal line = %f",
        xcut(1.0f, 2.0f, 3.0f, 2.0f, 7.0f));
  CHECK(ycut(0.0f, 0.0f, 10.0f, 20.0f, 5.0f) == 10.0f, "ycut = %f",
        ycut(0.0f, 0.0f, 10.0f, 20.0f, 5.0f));
  CHECK(ycut(4.0f, 1.0f, 4.0f, 9.0f, 2.0f) == 1.0f, "ycut of a vertical line = %f",
        ycut(4.0f, 1.0f, 4.0f, 9.0f, 2.0f));

  for (i = 0; i < NCURVE; ++i) {
    cx[i] = 0.25f * (float)i;
    cy[i] = 50.0f + 40.0f * (float)sin(cx[i]);
    px[i] = X0 + cx[i] * (LX - 1) / 10.0;
    py[i] = Y0 - cy[i] * (LY - 1) / 100.0;
  }
  {
    double worst = 0.0;
    for (i = 0; i < NCURVE; ++i) {
      worst = fmax(worst, fabs(xposn(cx[i]) - px[i]));
      worst = fmax(worst, fabs(yposn(cy[i]) - py[i]));
    }
    CHECK(worst < 1e-3, "xposn and yposn are %g off the scaling", worst);
  }
  nx[0] = nxposn(cx[0]);
  ny[0] = nyposn(cy[0]);
  nx[1] = nxposn(cx[NCURVE - 1]);
  ny[1] = nyposn(cy[NCURVE - 1]);
}

/* Colour 3: the curve in user coordinates; colour 4: a line between the
 * rounded plot coordinates of its end points; colour 5: a polyline in page
 * coordinates. */
static void draw(void) {
  int i;
  setclr(3);
  rlstrt(cx[0], cy[0]);
  for (i = 1; i < NCURVE; ++i) rlconn(cx[i], cy[i]);
  setclr(4);
  line(nx[0], ny[0], nx[1], ny[1]);
  setclr(5);
  xmove(100.0f, 100.0f);
  xdraw(300.0f, 100.0f);
  xdraw(300.0f, 200.5f);
  setclr(1);
}

/* The text and bit helpers from C: results and written texts. */
static void check_helpers(void) {
  char buf[32] = "ab c  ";
  int16_t h = 0x0102;
  int32_t w = 0x01020304;
  CHECK(trmlen(buf) == 4, "trmlen = %d", trmlen(buf));
  upstr(buf);
  CHECK(strcmp(buf, "AB C  ") == 0, "upstr gave \"%s\"", buf);
  CHECK(intcha(-42, buf) == 3 && strcmp(buf, "-42") == 0 && intlen(-42) == 3, "intcha: \"%s\"",
        buf);
  CHECK(fcha(3.14159f, 2, buf) == 4 && strcmp(buf, "3.14") == 0, "fcha: \"%s\"", buf);
  CHECK(fcha(-2.5f, -1, buf) == 2 && strcmp(buf, "-3") == 0, "fcha: \"%s\"", buf);
  CHECK(flen(9.96f, 1) == 4, "flen = %d", flen(9.96f, 1));
  CHECK(bitsi4(5, 0x3E0, 22, 0, 27) == 31, "bitsi4 = %ld", (long)bitsi4(5, 0x3E0, 22, 0, 27));
  CHECK(bitsi2(4, (int16_t)0x00F0, 8, (int16_t)0x0100, 12) == 0x010F, "bitsi2 = %d",
        bitsi2(4, (int16_t)0x00F0, 8, (int16_t)0x0100, 12));
  swapi2(&h, 1);
  swapi4(&w, 1);
  CHECK(h == 0x0201 && w == 0x04030201, "swapped: %x %lx", (unsigned)h, (unsigned long)w);
}

static void check_map(void) {
  static const float lon[3] = {-180.0f, 30.0f, 180.0f};
  static const float lat[3] = {-90.0f, 45.0f, 90.0f};
  float px, py;
  int i;
  projct("CYLI");
  grafmp(-180.0f, 180.0f, -180.0f, 60.0f, -90.0f, 90.0f, -90.0f, 30.0f);
  for (i = 0; i < 3; ++i) {
    pos2pt(lon[i], lat[i], &px, &py);
    CHECK(px == xposn(lon[i]) && py == yposn(lat[i]), "pos2pt(%g, %g) = %f, %f", lon[i], lat[i], px,
          py);
  }
  /* CYLI scales the degrees linearly over both axes. */
  CHECK(nxposn(180.0f) - nxposn(-180.0f) == LX - 1, "map x axis from %d to %d", nxposn(-180.0f),
        nxposn(180.0f));
  CHECK(nyposn(-90.0f) - nyposn(90.0f) == LY - 1, "map y axis from %d to %d", nyposn(-90.0f),
        nyposn(90.0f));
  endgrf();
}

static void check_file(const char *name) {
  static struct Point p[MAXPOINTS];
  int n, i;
  CHECK(read_hpgl(name), "cannot read %s", name);

  n = points_of(3, p, MAXPOINTS);
  CHECK(n == NCURVE, "the curve has %d points, not %d", n, NCURVE);
  for (i = 0; i < n && i < NCURVE; ++i) {
    const long ex = hpgl_x(px[i]), ey = hpgl_y(py[i]);
    CHECK(p[i].down == (i > 0), "curve point %d: pen %s", i, p[i].down ? "down" : "up");
    CHECK(labs(p[i].x - ex) <= 1 && labs(p[i].y - ey) <= 1,
          "curve point %d (%g, %g) at %ld,%ld, the scaling gives %ld,%ld", i, cx[i], cy[i], p[i].x,
          p[i].y, ex, ey);
  }

  n = points_of(4, p, MAXPOINTS);
  CHECK(n == 2, "the line has %d points", n);
  if (n == 2) {
    CHECK(!p[0].down && p[1].down, "line pens %d %d", p[0].down, p[1].down);
    CHECK(p[0].x == 4L * nx[0] && p[0].y == 4L * (NYPAGE - ny[0]), "line start %ld,%ld", p[0].x,
          p[0].y);
    CHECK(p[1].x == 4L * nx[1] && p[1].y == 4L * (NYPAGE - ny[1]), "line end %ld,%ld", p[1].x,
          p[1].y);
  }

  n = points_of(5, p, MAXPOINTS);
  CHECK(n == 3, "the page-coordinate polyline has %d points", n);
  if (n == 3) {
    CHECK(!p[0].down && p[0].x == 400 && p[0].y == 4 * (NYPAGE - 100), "xmove to %ld,%ld", p[0].x,
          p[0].y);
    CHECK(p[1].down && p[1].x == 1200 && p[1].y == 4 * (NYPAGE - 100), "xdraw to %ld,%ld", p[1].x,
          p[1].y);
    CHECK(p[2].down && p[2].x == 1200 && p[2].y == 4 * NYPAGE - 802, "xdraw to %ld,%ld", p[2].x,
          p[2].y);
  }
}

int main(void) {
  char dir[] = "/tmp/korval_user_coords_XXXXXX";
  char name[256];
  if (mkdtemp(dir) == NULL || chdir(dir) != 0) {
    perror("temporary directory");
    return 1;
  }
  check_helpers();
  korlog("none");
  metafl("HPGL");
  setfil("usrcrv.hpg");
  korini();
  graf(0.0f, 10.0f, 0.0f, 2.0f, 0.0f, 100.0f, 0.0f, 20.0f);
  check_transform();
  draw();
  endgrf();
  check_map();
  snprintf(name, sizeof name, "%s", getfil());
  korfin();
  check_file(name);

  remove(name);
  if (chdir("/") != 0 || rmdir(dir) != 0) fprintf(stderr, "%s was not removed\n", dir);
  printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
