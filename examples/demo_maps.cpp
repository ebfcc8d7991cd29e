// The KORVAL map demo: three PostScript pages with a map axis system each,
// in a cylindrical (Mercator), a conic (Lambert conformal) and an azimuthal
// (orthographic, global) projection. No outline data ships with the
// library, so each map shows its grid of meridians and parallels, drawn as
// curves in geographic coordinates. The axis position and length have no
// user routine of their own, so this program sets them through the
// library's internal interface.
#include <vector>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// Meridians from lon0 to lon1 every dlon over lat0..lat1, and parallels
// from lat0 to lat1 every dlat over lon0..lon1, each as one curve.
void grid(float lon0, float lon1, float dlon, float lat0, float lat1, float dlat) {
  std::vector<float> x, y;
  for (float lon = lon0; lon <= lon1 + 1e-3f; lon += dlon) {
    x = {lon, lon};
    y = {lat0, lat1};
    curvmp(x.data(), y.data(), 2);
  }
  for (float lat = lat0; lat <= lat1 + 1e-3f; lat += dlat) {
    x = {lon0, lon1};
    y = {lat, lat};
    curvmp(x.data(), y.data(), 2);
  }
}

void place(int nx, int ny, int lx, int ly) {
  g_ivray.nxaxis = nx;
  g_ivray.nyaxis = ny;
  g_ivray.naxlen[1] = lx;
  g_ivray.naxlen[2] = ly;
}

}  // namespace

int main() {
  metafl("POST");
  setfil("korval_maps.psc");
  korini();

  // Mercator: the whole world up to 80 degrees.
  height(30);
  messag("Mercator projection: meridians every 30, parallels every 20 degrees", 450, 150);
  place(500, 1850, 1934, 1500);  // the width that one scale gives 360 degrees
  projct("MERC");
  grafmp(-180, 180, -180, 60, -80, 80, -60, 20);  // no latitude label in the corner
  grid(-180, 180, 30, -80, 80, 20);
  endgrf();

  // Lambert conformal conic over the northern mid-latitudes.
  newpag();
  messag("Lambert conformal conic projection, standard parallels 35 and 65 degrees", 450, 150);
  place(600, 1850, 1800, 1400);
  projct("CONF");
  grafmp(-40, 60, -40, 20, 20, 80, 20, 10);
  grid(-40, 60, 10, 20, 80, 10);
  endgrf();

  // Orthographic view of the globe: no axes, a circular frame and circular
  // clipping; the grid covers the whole sphere and only the visible half
  // is drawn.
  newpag();
  messag("Orthographic projection of the globe, centre 0 N, 0 E", 450, 150);
  place(785, 1950, 1600, 1600);
  projct("ORTH");
  grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
  grid(-180, 180, 15, -90, 90, 15);
  endgrf();

  korfin();
  return 0;
}
