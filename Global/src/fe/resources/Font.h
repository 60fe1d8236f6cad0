// The front end's glyph fonts: measure and draw 16-bit texts with colour
// markup, justification, several lines, clipping and scaling.
#pragma once

#include "Global/src/FEng/FETypes.h"

class DadiTexture;
struct tTTFontHeader;

class rFont {
public:
    rFont();
    virtual ~rFont();
    // Several lines laid out in the frame of the matrix-stack top.
    virtual void Render(const FEColor& colour, const short* text, unsigned int justify, int lineSpacing);
    // One line inside a box, clipped and scaled.
    virtual void Render(const FEColor& colour, const short* text, unsigned int justify, FERect* box,
                        const FERect* clip, const FEPoint& scale);
    virtual void OnSetTexture(DadiTexture* newTexture, DadiTexture* oldTexture);

    char mName[128];
    DadiTexture* mpTexture;
    tTTFontHeader* mpHeader;
    float mfZValue;
    float mfOffsetU;
    float mfOffsetV;
};
