// The test disc's textures: the boot splash, the light pool and the frames
// of the loading animation.
#pragma once

#include "psx2/dadi/inc/DadiTexture.h"
#include "tools/mkdisc/mkdisc.h"

// A header for a width x height texture of a storage mode, its block count
// filled in as the texture manager counts it.
DadiTextureData SampleTextureHeader(int format, int width, int height);
// Pixels followed by the palette, as the files hold them.
Bytes SplashPixels();                 // 256 x 256, 8-bit
Bytes PuckFramePixels(int frame);     // 64 x 64, 32-bit; frame 0 to 14
Bytes GlowPixels();                   // 32 x 32, 32-bit
Bytes LogoWipePixels(int logo);       // 256 x 128, 32-bit; logo 0 or 1
Bytes LoadingTextureFile();           // fe/loading_tex.ps2
Bytes SceneTexturesFile();            // textures.ps2
// The default face (HeadFiles.cpp), size x size, 32-bit.
Bytes DefaultFacePixels(int size);
