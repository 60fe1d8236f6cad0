/*
 * Looks up objects by package and name for the overlays, and writes text or starts scripts on what
 * it finds. Each call goes through the package manager afresh and keeps no object pointer, so a
 * package that has gone yields null instead of a stale address. OwnObject adds a warning to the
 * silent lookup, and SetText builds on it.
 */
#include "Global/src/fe/overlays/OLStatObjects.h"

#include <cstdio>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/fe/PKManager.h"
#include "host/ee/ee.h"

namespace olstat {

namespace {

// Packages already named: a damaged package is told of once, not at every
// card it fails to fill.
constexpr int MAX_NAMED = 32;
unsigned gNamed[MAX_NAMED];
int gNamedCount = 0;

// Only the package is remembered, so the warning names the first object missed and later misses in
// that package stay silent.
void NameOnce(const char* packageName, const char* objectName)
{
    const unsigned hash = FEHashUpper(packageName);
    for (int i = 0; i < gNamedCount; ++i)
        if (gNamed[i] == hash)
            return;
    if (gNamedCount < MAX_NAMED)
        gNamed[gNamedCount++] = hash;
    char text[200];
    std::snprintf(text, sizeof text, "front-end package %s lacks the object \"%s\"; what it would show is left out",
                  packageName, objectName);
    eeWarn(text);
}

}  // namespace

FEObject* OwnObjectIfAny(const char* packageName, const char* objectName)
{
    if (!packageName || !objectName)
        return nullptr;
    cPKManager* manager = cPKManager::mpPKManagerInstance;
    FEPackage* package = manager ? manager->FindFEPackage(packageName) : nullptr;
    return package ? package->FindObjectByName(objectName) : nullptr;
}

FEObject* OwnObject(const char* packageName, const char* objectName)
{
    FEObject* object = OwnObjectIfAny(packageName, objectName);
    if (!object && packageName && objectName)
        NameOnce(packageName, objectName);
    return object;
}

void SetText(const char* packageName, const char* objectName, const char* text)
{
    FEObject* object = OwnObject(packageName, objectName);
    // The cast is valid only for a string object, so an object of another type is passed over
    // without a warning. Null text is written as empty.
    if (object && object->Type == FE_String)
        static_cast<FEString*>(object)->SetString(text ? text : "");
}

bool Play(FEObject* object, const char* scriptName, bool restart)
{
    if (!object)
        return false;
    FEScript* script = object->FindScript(FEHashUpper(scriptName));
    if (!script)
        return false;
    // Read before SetScript, which can change pCurrentScript; afterwards a script that was already
    // running could not be told from one just set.
    const bool current = object->pCurrentScript == script;
    object->SetScript(script);
    if (current && restart)
        object->RestartCurrentScript();
    return true;
}

}  // namespace olstat
