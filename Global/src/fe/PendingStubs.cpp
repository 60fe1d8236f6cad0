// Least bodies of classes other parts of the front end provide.
#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"
#include "Global/src/fe/objects/FEMovie.h"


void CFEGeoResourceHandler::Render(unsigned int, SFEGeoRenderProperties*) {}

bool cFEMovie::Update(float) { return false; }
void cFEMovie::Render(bVector3*) {}
