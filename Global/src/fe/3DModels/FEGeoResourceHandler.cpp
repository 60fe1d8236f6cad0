#include "Global/src/fe/3DModels/FEGeoResourceHandler.h"

void* CFEGeoResourceHandler::LoadGeometry(unsigned, bool) { return nullptr; }

void CFEGeoResourceHandler::Render(unsigned int, SFEGeoRenderProperties*) {}
