// The reference head every face is built on, with its facial expressions.
#pragma once

// Reads the reference-head file and builds the head; false when it cannot.
bool LoadReferenceHead(const char* path);
