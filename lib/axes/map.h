// Internal routines of the map family: projections (projct.cpp) and map
// axis systems with curves in geographic coordinates (grafmp.cpp).
//
// Longitudes and latitudes enter in degrees; projected units are those of
// the unit sphere; plot coordinates are reals before rounding. The map
// transform of one point (pos2pt) is user-callable and declared in korval.h.
#pragma once

#include "korval.h"

// ---------------------------------------------------------------------------
// Projections (projct.cpp)
// ---------------------------------------------------------------------------
// Families by projection code: 0..9 cylindrical, 10..19 elliptical, 20..29
// conic, 30..39 azimuthal.
inline bool is_cylindrical(int code) { return code >= 0 && code <= 9; }
inline bool is_elliptical(int code) { return code >= 10 && code <= 19; }
inline bool is_conic(int code) { return code >= 20 && code <= 29; }
inline bool is_azimuthal(int code) { return code >= 30 && code <= 39; }

// The raw projection of one point in place (no centring, wrapping, scaling).
void pktprj(float *x, float *y);
// The families: x a longitude difference from the centre, y a latitude
// (degrees); results in projected units. The conic routine returns the
// angle (x) and the radius (y) of the cone.
void cylprj(float *x, float *y);
void ellprj(float *x, float *y);
void conprj(float *x, float *y);
// Longitude and latitude to azimuth (x, counter-clockwise from the right)
// and angular distance from the map centre (y), radians.
void azipxy(float *x, float *y);
// Radius of the azimuthal projection for the angular distance c.
float aziprj(float c);
// The angle at which azimuthal maps are clipped (the gnomonic projection
// never beyond 85 degrees).
float aziang();
// Clips a segment given by the angular distances of its ends: 0 both
// within (or clipping off), -1 both beyond, 1 one end moved onto the clip
// angle.
int aziclp(float *c1, float *c2);
// Polar distance in degrees, measured from the south pole on southern maps.
float poldis(float ylat);

// ---------------------------------------------------------------------------
// Map axis systems and map curves (grafmp.cpp)
// ---------------------------------------------------------------------------
int errmap(float xa, float xe, float ya, float ye);
void setxyp(float xa, float xe, float ya, float ye, float xorg, float xstp, float yorg, float ystp);
void frammp();
void daxmap(float a, float e, float org, float step, int len, const char *name, int side, int nx,
            int ny, int iax);
void mrkxmp(float a, float e, float org, float step, int len, int ntkmin, int ntkmaj, int nticks,
            int nx, int ny, int itcpos, int iax);
int labxmp(float a, float e, float org, float step, int len, int side, int nx, int ny, int iax);
int xcutmp(float xlon, int ny, int *nx);
int ycutmp(float ylat, int nx, int *ny);
void movemp(float xlon, float ylat);
void drawmp(float xlon, float ylat);
void pjdraw(float xlon, float ylat);
// The map axes, the circle outline, the curve-data checks and the next
// curve attributes that the map axis system and map curves call.
void xaxmap(float xa, float xe, float xorg, float xstp, const char *name, int side, int ny);
void yaxmap(float ya, float ye, float yorg, float ystp, const char *name, int side, int nx);
void elpsln(int nx, int ny, int rx, int ry, float a1, float a2, float rot, int nclose, int ifill);
int jqqlog(const float *xlon, const float *ylat, int n);
void chkscl(const float *xlon, const float *ylat, int n);
void chnatt();
