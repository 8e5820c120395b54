// Depth masks that keep the glass program from shading what no one sees: the
// glass pass under the opaque middle of a lens, and a lens's own transparent
// corners. A lens lookup reads the two texels either side of it on each axis;
// where all of them are opaque the lens replaces the window's pixel outright,
// where none is visible the alpha test drops the fragment. The masks are laid
// only where that holds for every lookup, with room to spare for rounding.
#pragma once

#include "render/level_target.h"

// Lays depth (fragments at the pixel-space depth 0 then fail the default
// test) wherever one of the lenses will replace what lies under it. Leaves the
// depth test enabled and returns true if anything was laid; otherwise leaves it
// disabled. Uses program 0 and texture unit 0 (left with texture 0 bound) and
// the current colour's alpha, which must not be 0.
bool maskUnderOpaqueLenses(const LensPlacement& lenses);

// Lays depth in front of the lens at (centreX, centreY) over the parts of its
// quad where its alpha is surely 0, and sets the depth test so that the lens,
// drawn next, passes everywhere else. Returns false (and leaves the depth test
// off) when it knows nothing of the texture or there is nothing to leave out.
// Expects the glass program in use and the lens texture on unit 0, the active
// unit; leaves them so.
bool maskClearLensCorners(float centreX, float centreY, float halfSize);

// After the lens: puts back depth that later lenses pass over those parts,
// when `another` lens follows, and turns the depth test off again.
void unmaskClearLensCorners(float centreX, float centreY, float halfSize, bool another);
