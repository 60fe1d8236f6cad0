// The console's glyph font: draws rFont's quads through the render
// library, into the display list being built or at once.
#pragma once

#include "Global/src/fe/resources/Font.h"

class rPlatFont : public rFont {
public:
    rPlatFont() = default;
    ~rPlatFont() override;

    void Render(const FEColor& colour, const short* text, unsigned int justify, int lineSpacing) override;
    void Render(const FEColor& colour, const short* text, unsigned int justify, FERect* box, const FERect* clip,
                const FEPoint& scale) override;
    void OnSetTexture(DadiTexture* newTexture, DadiTexture* oldTexture) override;
};

