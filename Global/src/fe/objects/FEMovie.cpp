#include "Global/src/fe/objects/FEMovie.h"

cFEMovie::~cFEMovie() {}

bool cFEMovie::Init(const char*) { return false; }

bool cFEMovie::Update(float) { return false; }

void cFEMovie::Render(bVector3*) {}
