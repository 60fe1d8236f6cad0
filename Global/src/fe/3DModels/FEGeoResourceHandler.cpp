#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"

void* CFEGeoResourceHandler::LoadGeometry(unsigned, bool) { return nullptr; }

void CFEGeoResourceHandler::Render(unsigned int, SFEGeoRenderProperties*) {}

// No logo models to read yet, so there is nothing to start.
void CFEGeoResourceHandler::StartLoad() {}
