/*
 * Defines the shared text box factory pointer, which starts out null.
 */
#include "Global/src/debug/TextBox.h"

cTextBoxFactory* pTextBoxFactory = nullptr;
