// Least bodies of classes other parts of the front end provide.
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/fe/objects/FEMovie.h"
#include "Global/src/fe/resources/Font.h"

rFont::rFont() : mName{}, mpTexture(nullptr), mpHeader(nullptr), mfZValue(0.0f), mfOffsetU(0.0f), mfOffsetV(0.0f) {}
rFont::~rFont() {}
void rFont::Render(const FEColor&, const short*, unsigned int, int) {}
void rFont::Render(const FEColor&, const short*, unsigned int, FERect*, const FERect*, const FEPoint&) {}
void rFont::OnSetTexture(DadiTexture*, DadiTexture*) {}

void CFEGeoResourceHandler::Render(unsigned int, SFEGeoRenderProperties*) {}

bool cFEMovie::Update(float) { return false; }
void cFEMovie::Render(bVector3*) {}
