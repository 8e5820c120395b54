#pragma once

// The game's own pow, exp, sine and cosine. The C library's differ from one
// system to the next in the last bit of many results (and glibc itself picks
// other code on processors with FMA), and a last bit is sometimes all it takes
// to change a float of the game's state or a byte of a texture. These are plain
// IEEE double arithmetic in a fixed order, compiled into every build, so they
// give the same bits everywhere.
//
// Each works in double-double (about 104 bits) and rounds once at the end, so
// its result is the exact value correctly rounded to double unless that value
// lies within about 2^-100 of a rounding boundary: the same double as any
// correctly rounding library, and as glibc wherever glibc rounds correctly.
// tools/math_sweep.cpp compares them with the system's library over every
// input the game can give them.

// x^y, with the C library's special cases (pow(x, 0) = 1, negative x only with
// an integer y, zeros and infinities). A result below 2^-1022 may be one unit
// of its last place off; the game's results are far above that.
double portablePow(double x, double y);

// e^x.
double portableExp(double x);

// Sine and cosine of an angle in radians, |x| below 2^20: beyond that the
// reduction by pi/2 would lose accuracy, and they give NaN.
double portableSin(double x);
double portableCos(double x);

// Sine and cosine of an angle in degrees, any finite one: the angle is first
// reduced to one turn (exactly, by fmod), then turned into radians.
double sinDegrees(double degrees);
double cosDegrees(double degrees);
