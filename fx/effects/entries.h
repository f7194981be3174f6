/*
 * Gives the effects one calling shape: the same three arguments and no result, so a pointer to any
 * of them has one type and a single table or call site can serve them all. An entry does the
 * conversion from two bar positions to whatever its routine needs, which keeps the routines free
 * of slider units. With a void result, a caller learns nothing from the return about whether
 * pixels changed.
 */
#pragma once

#include "fx/effect_pictures.h"

// One function per entry of the effects list: each turns the slider position s and the
// extra bar position e into the inputs of its routine.
namespace fx::entry {

// Both positions are plain int, so swapping s and e at a call still compiles.
void contrast(const Pictures &pictures, int s, int e);
void saturation(const Pictures &pictures, int s, int e);
void brightness(const Pictures &pictures, int s, int e);
void gaussianBlur(const Pictures &pictures, int s, int e);
void splitBlur(const Pictures &pictures, int s, int e);
void colorNoise(const Pictures &pictures, int s, int e);
void monoNoise(const Pictures &pictures, int s, int e);
void smooth(const Pictures &pictures, int s, int e);
void seamless(const Pictures &pictures, int s, int e);
void mosaic(const Pictures &pictures, int s, int e);
// fx::fisheye takes a float factor, and its lens radius is the working width times that factor. It
// needs a source separate from the picture it draws, since pixels sample places that may already
// be drawn.
void fisheye(const Pictures &pictures, int s, int e);
void wave(const Pictures &pictures, int s, int e);
void waveExtra(const Pictures &pictures, int s, int e);
void waveInference(const Pictures &pictures, int s, int e);
void splitLight(const Pictures &pictures, int s, int e);
void wings(const Pictures &pictures, int s, int e);
void wingsDown(const Pictures &pictures, int s, int e);
void wingsUp(const Pictures &pictures, int s, int e);
void wingsFold(const Pictures &pictures, int s, int e);
void wingsTouche(const Pictures &pictures, int s, int e);
void wingsFlyer(const Pictures &pictures, int s, int e);
void wingsFlipover(const Pictures &pictures, int s, int e);
void wingsWavy(const Pictures &pictures, int s, int e);
// Within fx::entry this name hides fx::emboss, so the routine has to be called qualified. That
// routine works in place and takes no strength.
void emboss(const Pictures &pictures, int s, int e);
void filterRed(const Pictures &pictures, int s, int e);
void filterGreen(const Pictures &pictures, int s, int e);
void filterBlue(const Pictures &pictures, int s, int e);
void filterXRed(const Pictures &pictures, int s, int e);
void filterXGreen(const Pictures &pictures, int s, int e);
void filterXBlue(const Pictures &pictures, int s, int e);
void squeezeHor(const Pictures &pictures, int s, int e);
void squeezeTop(const Pictures &pictures, int s, int e);
void squeezeBottom(const Pictures &pictures, int s, int e);
void squeezeDiamond(const Pictures &pictures, int s, int e);
void squeezeWaste(const Pictures &pictures, int s, int e);
void squeezeRound(const Pictures &pictures, int s, int e);
void squeezeRound2(const Pictures &pictures, int s, int e);
void splitRound(const Pictures &pictures, int s, int e);
void splitWaste(const Pictures &pictures, int s, int e);
void shear(const Pictures &pictures, int s, int e);
void plasma(const Pictures &pictures, int s, int e);
void mandelbrot(const Pictures &pictures, int s, int e);
void julia(const Pictures &pictures, int s, int e);
void triangles(const Pictures &pictures, int s, int e);
void rippleTooth(const Pictures &pictures, int s, int e);
void rippleTriangle(const Pictures &pictures, int s, int e);
void rippleRandom(const Pictures &pictures, int s, int e);
void texturizeTile(const Pictures &pictures, int s, int e);
void texturizeOverlap(const Pictures &pictures, int s, int e);
void map(const Pictures &pictures, int s, int e);
void solarize(const Pictures &pictures, int s, int e);
void posterize(const Pictures &pictures, int s, int e);
void squeezeVert(const Pictures &pictures, int s, int e);

} // namespace fx::entry
