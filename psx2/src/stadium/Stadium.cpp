#include "psx2/src/stadium/Stadium.h"

#include "Global/src/eventman/EventManager.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/humanPSX/HumanPSX.h"

tStadiumCounts gStadiumCounts = {};
geoStripStruct StadiumGEOMETRY = {};

// Every team's arena (0 to 79) has boards, glass and a league crowd; the
// last four are the hockey school, the park, the pond and the roller rink.
const uint64_t gStadiumFlags[NUM_STADIUMS] = {
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,
    0x41, 0x10, 0x08, 0xA0,
};
char Othernames[MAX_OTHER_TEXTURES][30] = {};
DadiTexture* OthersInVRAM[MAX_OTHER_TEXTURES] = {};
uint64_t OthersPTEX[MAX_OTHER_TEXTURES] = {};
int numOthers = 0;

namespace {

tEventHandlerNode* gStadiumEventHandler = nullptr;

// A stored name fills a fixed field and has no terminator when it fills it
// all; a wanted name longer than the field never matches.
bool FieldNameIs(const char* field, int width, const char* name)
{
    for (int i = 0; i < width; ++i) {
        if (bToLower(field[i]) != bToLower(name[i]))
            return false;
        if (name[i] == '\0')
            return true;
    }
    return name[width] == '\0';
}

}  // namespace

DadiTexture* FindStadiumTexture(const char* name)
{
    const geoStripStruct& geo = StadiumGEOMETRY;
    if (!name || !geo.nameList || !geo.texList)
        return nullptr;
    for (int i = 0; i < geo.numMaterials; ++i)
        if (FieldNameIs(geo.nameList[i], sizeof geo.nameList[i], name))
            return geo.texList[i];
    return nullptr;
}

DadiTexture* FindOtherTexture(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < numOthers; ++i)
        if (FieldNameIs(Othernames[i], sizeof Othernames[i], name))
            return OthersInVRAM[i];
    return nullptr;
}

bool AddOtherTexture(const char* name, DadiTexture* texture)
{
    if (!name || !texture || numOthers >= MAX_OTHER_TEXTURES)
        return false;
    char* field = Othernames[numOthers];
    int i = 0;
    for (; i < int(sizeof Othernames[0]) && name[i] != '\0'; ++i)
        field[i] = name[i];
    for (; i < int(sizeof Othernames[0]); ++i)
        field[i] = '\0';
    OthersInVRAM[numOthers] = texture;
    OthersPTEX[numOthers] = texture->TEX0;
    ++numOthers;
    return true;
}

void ClearOtherTextures()
{
    for (int i = 0; i < numOthers; ++i) {
        Othernames[i][0] = '\0';
        OthersInVRAM[i] = nullptr;
        OthersPTEX[i] = 0;
    }
    numOthers = 0;
}

void RunStadiumNonEvents(float) { ++gStadiumCounts.nonEvents; }

void SetUpStadiumEvents()
{
    if (gStadiumEventHandler == nullptr)
        gStadiumEventHandler = pEventManager->AddEventHandler(StadiumEventHandler, 1, ED_RENDERER, 1);
}

int StadiumEventHandler(tEvent* event)
{
    // The sides exist once the play initializer is done: their people get
    // their team textures now.
    if (event != nullptr && event->m_type == ET_EXIT_PLAY_INITIALIZER)
        Human.SetupTeams(nullptr);
    return 0;
}

void StadiumDraw(float) { ++gStadiumCounts.draw; }
void StadiumDrawReflectedGeometry(float) { ++gStadiumCounts.reflected; }
void TranparencyDraw() { ++gStadiumCounts.trans; }
void TransparencyRestDraw(float) { ++gStadiumCounts.restTrans; }
void GlassDraw() { ++gStadiumCounts.glass; }
void NonParallel(float) { ++gStadiumCounts.nonParallel; }
void ShadowDraw() { ++gStadiumCounts.shadow; }
void CrowdHandler::CrowdDraw(float) { ++gStadiumCounts.crowd; }

// The strip loader is not written yet: every figure file is refused.
bool LoadStadiumBINFile(const char*, geoStripStruct*)
{
    return false;
}
