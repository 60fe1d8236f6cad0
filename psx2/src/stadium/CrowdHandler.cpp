/*
 * Loads the arena's spectators, seats and dresses them, and draws the visible ones into the VU1
 * display list once a frame. LoadModels sizes the VU member and strip buffers from the models, and
 * PopulateArena gives each member a seat matrix, light and texture. CheckForVisibility or
 * SetAllVisible then decides whom CrowdDraw walks. CrowdDraw sends the shared set-up first, then
 * each member's own data followed by his strips. Seat matrices and vertex data are referenced by
 * DMA rather than copied, so they must stay in place until the list has been drawn.
 */
#include "psx2/src/stadium/CrowdHandler.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Global/src/ai/CrowdGroups.h"
#include "Global/src/ai/CrowdManager.h"
#include "Global/src/ai/Team.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/lights/IndepLights.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"
#include "host/dma/Dma.h"
#include "host/vif/Vif1.h"
#include "host/vu1/Vu1Microcode.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/dadi/inc/DadiView.h"
#include "psx2/src/dunmarnet/NetPadManager.h"
#include "psx2/src/humanPSX/HumanProps.h"
#include "psx2/src/render/VU1Code.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/render/VUpacket.h"
#include "psx2/src/stadium/CrowdModel.h"
#include "psx2/src/stadium/Stadium.h"
#include "psx2/src/stadium/StadiumGeoManager.h"
#include "psx2/src/texture/tTextureManager.h"

CrowdHandler crowdHandler;

namespace {

constexpr const char* kTextureInventory = "arenaText";
constexpr int kGenericTextures = 9;
constexpr int kHomeJersey = 9;
constexpr int kAwayJersey = 10;
// The culling cylinder takes this many metres per position unit.
constexpr float kMetresPerUnit = 0.02f;
// Spectators nearer than this (quick distance, scaled to a 90-degree view)
// are drawn at high detail when the full arena is drawn.
constexpr float kHighDetailDistance = 25.0f;
// VIF STCYCL codes: the first writes quadwords one after another, the second writes one and skips
// two, so separate streams can interleave within a vertex's three quadwords.
constexpr uint32_t kStcycl11 = 0x01000101u;
constexpr uint32_t kStcycl31 = 0x01000103u;

float AngleTan(unsigned angle) { return std::tan(static_cast<float>(angle) * 6.28318531f / 65536.0f); }

float QuickDistance(float dx, float dy)
{
    dx = std::fabs(dx);
    dy = std::fabs(dy);
    return dx + dy - (dx < dy ? dx : dy) / 2.0f;
}

uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// Words appended to the list being written, whole quadwords at a time.
struct tListWriter {
    uint32_t* w;
    void Put(uint32_t v) { *w++ = v; }
    void PutMatrix(const bMatrix4x4& m)
    {
        const float* f = &m.m11;
        for (int i = 0; i < 16; ++i)
            Put(FloatWord(f[i]));
    }
};

// DMA counts whole quadwords, so bytes round up: 50 vertices of 3 bytes are 150 bytes, 10
// quadwords. The unpack takes 152 of those 160 bytes and VIF1 reads the last two words as codes,
// so the padding has to be NOPs (zero).
int Quadwords(uint64_t bytes) { return static_cast<int>((bytes + 15) / 16); }

bool Live(int state) { return (state & (nTS_USERPAUSE | nTS_USERREPLAY | nTS_AUTOREPLAY)) == 0; }

// The spectator a member draws: the one whose seat matrix it points at (the
// people stand in the order of the placement records, the members in the
// order of the stands' sectors).
cCrowdPerson* PersonOf(const CrowdMember& member)
{
    if (g_pCrowdPersons == nullptr || pPersonMatrix == nullptr || member.m_Matrix == nullptr)
        return nullptr;
    // Pointer subtraction gives the seat index, which holds only while m_Matrix points into
    // pPersonMatrix, as PopulateArena sets it.
    const ptrdiff_t k = member.m_Matrix - pPersonMatrix;
    return k >= 0 && k < g_NumberOfCrowdPersons ? &g_pCrowdPersons[k] : nullptr;
}

} // namespace

// ---- Members -----------------------------------------------------------------

void CrowdMember::SetLighting(float* light)
{
    // Halved so that 0 to 255 fits a signed byte: 255 becomes 127 and 200 becomes 100. GetLighting
    // returns the halved value.
    m_Red = static_cast<int8_t>(static_cast<int>(light[0] / 2.0f));
    m_Green = static_cast<int8_t>(static_cast<int>(light[1] / 2.0f));
    m_Blue = static_cast<int8_t>(static_cast<int>(light[2] / 2.0f));
}

void CrowdMember::GetLighting(float* light) const
{
    light[0] = m_Red;
    light[1] = m_Green;
    light[2] = m_Blue;
}

// ---- Set-up and tear-down ----------------------------------------------------

void CrowdHandler::InitCrowd(const char* fname)
{
    if (m_DisableCrowd || fname == nullptr)
        return;
    // A crowd left from an arena that was not torn down goes first.
    if (m_CrowdManager != nullptr)
        FiniCrowd();
    bSNPrintf(m_szCrowdFile, sizeof m_szCrowdFile, "%s", fname);
    m_bLoaded = true;
    m_pVisibilityCubes = nullptr;
    // PopulateArena must follow the textures and the manager: it reads the manager's quadrants and
    // hands out the jerseys that LoadTextures found.
    LoadModels();
    LoadTextures();
    m_CrowdManager = new tCrowdManager(fname);
    PopulateArena();
    InitCrowdAI();
    InitAnglePos();
}

// Loads both detail levels, then derives the culling size, the VU memory layout and the animation
// lengths from them. The high model stays null in a network game and is dropped when it has no
// strips or disagrees with the medium one.
void CrowdHandler::LoadModels()
{
    delete m_HighLOD;
    delete m_MediumLOD;
    m_HighLOD = nullptr;
    if (!cNetPadManager::m_bConnected)
        m_HighLOD = new CrowdModel(NUM_CROWD_ANIMS, "models\\h%s.bin", ReturnAnimName);
    m_MediumLOD = new CrowdModel(NUM_CROWD_ANIMS, "models\\l%s.bin", ReturnAnimName);
    if (m_HighLOD != nullptr && m_MediumLOD->HasStrips()) {
        // The buffers are planned for the high model; medium positions that
        // would run past a member half, a medium strip that would not fit a
        // strip buffer, or frames that disagree, would be drawn wrong.
        const unsigned highPositions = m_HighLOD->m_NumVerticesInVertList;
        bool fits = m_MediumLOD->m_NumVerticesInVertList <= highPositions &&
                    m_MediumLOD->m_MaxStripVerts <= CrowdStripCapacity(highPositions);
        for (int a = 0; fits && a < NUM_CROWD_ANIMS; ++a)
            if (m_HighLOD->HasAnim(a) && m_HighLOD->m_NumFrames[a] != m_MediumLOD->m_NumFrames[a])
                fits = false;
        if (!fits) {
            bReportDataError("models\\h_boo1.bin", "the high-detail spectators do not match the medium ones");
            delete m_HighLOD;
            m_HighLOD = nullptr;
        }
    }
    if (m_HighLOD != nullptr && !m_HighLOD->HasStrips()) {
        delete m_HighLOD;
        m_HighLOD = nullptr;
    }
    const CrowdModel* models[2] = {m_HighLOD, m_MediumLOD};
    unsigned width = 0, height = 0;
    for (const CrowdModel* m : models) {
        if (m == nullptr)
            continue;
        width = m->m_MaxWidth > width ? m->m_MaxWidth : width;
        height = m->m_MaxHeight > height ? m->m_MaxHeight : height;
    }
    m_MaxMemberWidth = kMetresPerUnit * static_cast<float>(width);
    m_MaxMemberHeight = kMetresPerUnit * static_cast<float>(height);
    // A borrowed pointer: FiniCrowd clears it without deleting it.
    m_MaxLOD = m_HighLOD != nullptr ? m_HighLOD : m_MediumLOD;
    m_MemberBufferStart = CROWD_MEMBER_BUFFER_START;
    // Each half holds one quadword of light, four of seat matrix and one per position, hence the
    // 5. With 100 positions a half takes 105 quadwords; the strip buffers start 210 after
    // m_MemberBufferStart and split the rest in three, rounded down.
    m_MemberBufferSize = m_MaxLOD->m_NumVerticesInVertList + 5;
    m_TripleBufferBase = m_MemberBufferStart + 2 * m_MemberBufferSize;
    m_TripleBufferOffset = (CROWD_VU_QUADWORDS - m_TripleBufferBase) / 3;
    for (int a = 0; a < NUM_CROWD_ANIMS; ++a) {
        // Clocks count sixteenths of a frame: 10 frames give a length of 160, and DrawCrowdMember
        // shifts right by 4 to get the frame back.
        AnimInfo[a].NumFrames = static_cast<int16_t>(16 * m_MediumLOD->m_NumFrames[a]);
        AnimInfo[a].AnimIndex = static_cast<int16_t>(a);
        AnimInfo[a].pAnim = m_MediumLOD->m_Animations[a];
    }
}

void CrowdHandler::LoadTextures()
{
    int list[kGenericTextures];
    GenerateTextureList(list);
    for (int i = 0; i < kGenericTextures; ++i) {
        char file[64];
        GetTexFileName(file, list[i]);
        theInventory.LoadFile(file, kTextureInventory, 0);
    }
    Inventory* textures = theInventory.FindInventory(kTextureInventory);
    for (int i = 0; i < kGenericTextures; ++i) {
        char name[16];
        GetTexName(name, list[i]);
        m_CrowdTextures[i] = textures != nullptr ? textures->FindTexture(name) : nullptr;
    }
    m_TeamJerseysLoaded = 1;
    // The jerseys go in as a pair: if either file is missing the flag drops to 0, the loop stops
    // and both slots stay null, so PopulateArena gives out generic textures instead.
    for (bool home : {true, false}) {
        char* name = home ? gHomeFanJerseyTexture : gAwayFanJerseyTexture;
        LoadFanTextureName(name, home);
        if (LoadTextExist)
            theInventory.LoadFile(gLoadTextFileName, kTextureInventory, 0);
        else
            m_TeamJerseysLoaded = 0;
        if (!m_TeamJerseysLoaded)
            break;
    }
    m_CrowdTextures[kHomeJersey] = m_CrowdTextures[kAwayJersey] = nullptr;
    if (m_TeamJerseysLoaded) {
        m_CrowdTextures[kHomeJersey] = tTextureManager::GetTexture(gHomeFanJerseyTexture);
        m_CrowdTextures[kAwayJersey] = tTextureManager::GetTexture(gAwayFanJerseyTexture);
    }
}

// Builds the member array in two passes: seat, size and light first, then team and texture.
// people[] carries each member's person from the first to the second. Without a manager the array
// stays null and the count 0.
void CrowdHandler::PopulateArena()
{
    delete[] m_CrowdMembers;
    m_CrowdMembers = nullptr;
    m_NumCrowdMembers = 0;
    m_FirstVisibleMember = -2;
    if (m_CrowdManager == nullptr)
        return;
    int count = 0;
    for (int q = 0; q < m_CrowdManager->GetNumQuadrants(); ++q)
        count += m_CrowdManager->GetQuadrant(q)->nNumCrowdPeople;
    // Links are 16-bit.
    if (count > 32767)
        count = 32767;
    m_NumCrowdMembers = count;
    m_CrowdMembers = new CrowdMember[count > 0 ? count : 1]();
    cCrowdPerson** people = new cCrowdPerson*[count > 0 ? count : 1]();
    int k = 0;
    for (int q = 0; q < m_CrowdManager->GetNumQuadrants(); ++q) {
        tCrowdQuadrant* quadrant = m_CrowdManager->GetQuadrant(q);
        for (int i = 0; i < quadrant->nNumCrowdPeople && k < count; ++i, ++k) {
            CrowdMember& member = m_CrowdMembers[k];
            member.m_Link = -1;
            people[k] = quadrant->crowdPerson[i];
            const float r = bRandom(0.1f, &bDefaultSeed);
            bMatrix4x4* m = &pPersonMatrix[people[k]->Index];
            // One random amount scales the three diagonal terms alike. The shared seat matrix is
            // changed in place, so another pass over the same matrices would scale them again.
            m->m11 *= 0.95f + r;
            m->m22 *= 0.95f + r;
            m->m33 *= 0.95f + r;
            member.m_Matrix = m;
            bVector3 position(m->m41, m->m42, m->m43);
            gLights.SetupLocalAmbient(&position, 0);
            member.SetLighting(ambMUL);
        }
    }
    for (int i = 0; i < count; ++i) {
        CrowdMember& member = m_CrowdMembers[i];
        bool jersey = false;
        // If bRandom(n) draws 0 to n - 1, 3 in 20 get team 1 and 6 in 10 of those the away jersey,
        // 9 percent of the crowd. Of the other 17 in 20, 3 in 10 wear the home jersey, 25.5
        // percent.
        if (bRandom(20, &bDefaultSeed) < 3) {
            people[i]->iTeam = 1;
            if (m_TeamJerseysLoaded && bRandom(10, &bDefaultSeed) < 6 && m_CrowdTextures[kAwayJersey] != nullptr) {
                member.m_TextureNumber = kAwayJersey;
                jersey = true;
            }
        } else {
            people[i]->iTeam = 0;
            if (m_TeamJerseysLoaded && bRandom(10, &bDefaultSeed) < 3 && m_CrowdTextures[kHomeJersey] != nullptr) {
                member.m_TextureNumber = kHomeJersey;
                jersey = true;
            }
        }
        if (!jersey)
            member.m_TextureNumber = static_cast<uint16_t>(bRandom(kGenericTextures, &bDefaultSeed));
    }
    delete[] people;
}

void CrowdHandler::FiniCrowd()
{
    m_szCrowdFile[0] = '\0';
    m_bLoaded = false;
    m_pVisibilityCubes = nullptr;
    m_AllVisible = 0;
    m_FirstVisibleMember = -2;
    // A null manager means there is nothing to free, so a repeated call only resets the state
    // above.
    if (m_CrowdManager == nullptr)
        return;
    RemoveCrowdMemory();
    delete m_CrowdManager;
    delete m_HighLOD;
    delete m_MediumLOD;
    delete[] m_CrowdMembers;
    m_CrowdManager = nullptr;
    m_HighLOD = m_MediumLOD = m_MaxLOD = nullptr;
    m_CrowdMembers = nullptr;
    for (DadiTexture*& texture : m_CrowdTextures)
        texture = nullptr;
    theInventory.FlushInventory(kTextureInventory);
    m_NumCrowdMembers = 0;
}

// ---- Visibility --------------------------------------------------------------

void CrowdHandler::CheckForVisibility(TwoCubes* tcp)
{
    m_pVisibilityCubes = tcp;
    ++m_nVisibilityChecks;
    m_FirstVisibleMember = -2;
    if (m_NumCrowdMembers == 0 || tcp == nullptr) {
        m_AllVisible = 0;
        return;
    }
    for (int i = 0; i < m_NumCrowdMembers; ++i) {
        CrowdMember& member = m_CrowdMembers[i];
        const float x = member.m_Matrix->m41, y = member.m_Matrix->m42, z = member.m_Matrix->m43;
        const bool hidden = z > 2.0f || (tcp->delMINX < x && x < tcp->delMAXX && tcp->delMINY < y &&
                                         y < tcp->delMAXY && tcp->delMINZ < z && z < tcp->delMAXZ);
        if (hidden) {
            member.m_Link = -1;
            continue;
        }
        // A member coming back into view restarts his animation. After SetAllVisible the links are
        // -1 although everyone was visible, so m_AllVisible is tested as well, and it must not be
        // cleared until the loop is done.
        if (member.m_Link == -1 && !m_AllVisible)
            if (cCrowdPerson* person = PersonOf(member))
                person->ResetAnimation();
        member.m_Link = static_cast<int16_t>(m_FirstVisibleMember);
        m_FirstVisibleMember = i;
    }
    m_AllVisible = 0;
}

// Sets all links to -1 and restarts the members who were hidden until now. Without the early
// return a second call would find -1 everywhere and restart the whole crowd.
void CrowdHandler::SetAllVisible()
{
    if (m_AllVisible)
        return;
    m_AllVisible = 1;
    for (int i = 0; i < m_NumCrowdMembers; ++i) {
        CrowdMember& member = m_CrowdMembers[i];
        if (member.m_Link == -1) {
            if (cCrowdPerson* person = PersonOf(member))
                person->ResetAnimation();
        } else {
            member.m_Link = -1;
        }
    }
}

void CrowdHandler::GetRandomCrowdPos(bVector3* position)
{
    if (m_NumCrowdMembers <= 0 || position == nullptr)
        return;
    const bMatrix4x4* m = m_CrowdMembers[bRandom(m_NumCrowdMembers, &bDefaultSeed)].m_Matrix;
    *position = bVector3(m->m41, m->m42, m->m43);
}

// ---- Drawing -----------------------------------------------------------------

// Tested apart from the drawing, in the walk itself: most of the stands are
// out of view in any frame, and their members then cost no call at all.
inline bool CrowdHandler::InView(int memberNum) const
{
    const bMatrix4x4* m = m_CrowdMembers[memberNum].m_Matrix;
    const bVector3 position(m->m41, m->m42, m->m43);
    return DadiMatrixSystem::IsCylinderInFrustum(&position, m_MaxMemberWidth, m_MaxMemberHeight) != 0;
}

void CrowdHandler::CrowdDraw(float dTime)
{
    ++gStadiumCounts.crowd;
    if (!IsOptionSetToRenderCrowd() || m_CrowdManager == nullptr || m_NumCrowdMembers == 0 || pHome == nullptr ||
        pAway == nullptr || m_MaxLOD == nullptr || !m_MaxLOD->HasStrips() || CURdbP == nullptr)
        return;
    m_NumPresented = 0;
    m_NumDrawn = 0;
    m_NumDrawnHigh = 0;
    gLights.SetupLocalAmbient(nullptr, 0);

    DadiCamera* camera = DadiDevice::pView != nullptr ? DadiDevice::pView->GetCamera() : nullptr;
    const unsigned fov = camera != nullptr ? camera->fovX : 16384;
    // The divisor is nearly 1, so this is about the tangent of half the view angle. At 60 degrees
    // it is 0.577 and a spectator 40 away counts as 23.1, near enough for high detail; at 90
    // degrees he counts as 40 and is not.
    const float distAdjust = AngleTan(fov / 2) / AngleTan(8191);
    bVector3 viewPos(0.0f, 0.0f, 0.0f);
    if (camera != nullptr)
        camera->GetPosition(&viewPos);
    HumanRefreshCamera();

    const int state = pTaskManager != nullptr ? pTaskManager->GetState() : nTS_INGAME;
    const bool live = Live(state);
    // Nothing uploaded in the last frame is taken to be still in VU memory. A cached TEX0 of 0
    // matches the zero in the strip headers that InitialCrowdVUSetup sends.
    for (CrowdMemberUploadCache& cache : m_MemberCache)
        cache.model = nullptr;
    for (uint64_t& tex : m_TexUploadCache)
        tex = 0;
    m_CrowdUpdateParity ^= 1;
    m_MemberBufferHigh = 0;
    InitialCrowdVUSetup();

    // The visible list is drawn at medium detail, since no view position is passed. With everyone
    // visible, or in a user pause, all members are tested and near ones may use the high model.
    if (!m_AllVisible && state != nTS_USERPAUSE) {
        const int advance = live ? UpdateCrowdExcitement(dTime) : 0;
        for (int i = m_FirstVisibleMember; i >= 0; i = m_CrowdMembers[i].m_Link) {
            // Even and odd members take turns, one group a frame. Clocks are advanced before the
            // view test, so listed members outside the frustum keep moving too.
            cCrowdPerson* person = live && (i & 1) == m_CrowdUpdateParity ? PersonOf(m_CrowdMembers[i]) : nullptr;
            if (person != nullptr) {
                cCrowdInfoCashed& clock = pCrowdInfoCashed[person->IndexInCash];
                clock.AnimTime = static_cast<int16_t>(clock.AnimTime + advance);
                if (clock.AnimTime >= clock.AnimLen)
                    person->ChangeAnimation(person->GetExcitement(), true);
            }
            if (InView(i))
                DrawCrowdMember(nullptr, i, distAdjust);
        }
    } else {
        if (live)
            UpdateCrowdAI(dTime);
        for (int i = 0; i < m_NumCrowdMembers; ++i)
            if (InView(i))
                DrawCrowdMember(&viewPos, i, distAdjust);
    }

    // A strip's start travels with the packet after it, so the frame's last strip needs this
    // closing tag. The offset is cleared even when there is no room, or the next frame would send
    // a stale start.
    if (m_PendingMSCalOffset != 0 && VUdbRoom(1)) {
        CURdbP[0] = dmaTag(DMA_TAG_CNT, 0, 0);
        CURdbP[1] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifCode(VIF_MSCAL, 0, m_PendingMSCalOffset));
        CURdbP += 2;
    }
    m_PendingMSCalOffset = 0;
}

void CrowdHandler::DrawCrowdMember(bVector3* viewPos, int memberNum, float distAdjust)
{
    CrowdMember* member = &m_CrowdMembers[memberNum];
    const bVector3 position(member->m_Matrix->m41, member->m_Matrix->m42, member->m_Matrix->m43);
    if (++m_NumPresented > CROWD_MAX_PRESENTED)
        return;
    const cCrowdPerson* person = PersonOf(*member);
    const int anim = person != nullptr ? static_cast<int>(person->Anim) : static_cast<int>(ca_Idle1);
    int frame = person != nullptr ? pCrowdInfoCashed[person->IndexInCash].AnimTime >> 4 : 0;
    CrowdModel* model = m_MediumLOD;
    // Near spectators at full detail, unless the high model's file of this
    // animation was refused: then the medium one stands in.
    if (viewPos != nullptr && m_HighLOD != nullptr && fullgeom != 0 &&
        QuickDistance(viewPos->x - position.x, viewPos->y - position.y) * distAdjust < kHighDetailDistance &&
        m_HighLOD->HasAnim(static_cast<unsigned>(anim)))
        model = m_HighLOD;
    // An animation whose file was refused is not drawn; a clock past the
    // frames (a frame count the two levels disagree on) shows the last one.
    if (!model->HasStrips() || !model->HasAnim(static_cast<unsigned>(anim)))
        return;
    // Without his texture he would wear whatever the strip buffer last held.
    if (m_CrowdTextures[member->m_TextureNumber] == nullptr)
        return;
    const int frames = static_cast<int>(model->m_NumFrames[anim]);
    frame = frame < 0 ? 0 : (frame >= frames ? frames - 1 : frame);
    // A member whose set-up found no room in the list is not drawn: his
    // strips would take the member data of the one before him.
    if (!CrowdMemberVUSetup(model, member, frame, anim))
        return;
    ++m_NumDrawn;
    if (model == m_HighLOD)
        ++m_NumDrawnHigh;
    for (unsigned s = 0; s < model->m_NumStrips; ++s)
        if (!CrowdMemberDrawStrip(model, s))
            return;
}

// Hands out the waiting program start once, or the filler when none waits (offset 0). MSCAL waits
// for the running program to end; putting the start just ahead of the next upload lets that upload
// fill another buffer while this strip is processed.
uint32_t CrowdHandler::PendingStartOr(uint32_t filler)
{
    if (m_PendingMSCalOffset == 0)
        return filler;
    const uint32_t start = vifCode(VIF_MSCAL, 0, m_PendingMSCalOffset);
    m_PendingMSCalOffset = 0;
    return start;
}

void CrowdHandler::InitialCrowdVUSetup()
{
    CURdbP = LinkVU1Program(VU1_CROWD, CURdbP);
    // In words: 12 for the GS writes, 2 codes, 32 for two matrices, 4 for the strip buffer
    // addresses, 3 for the member halves and 3 x 17 for the headers make 104, or 26 quadwords.
    // Changing a block means changing this count, because the DMA tag and the final advance both
    // use it.
    constexpr int kQuadwords = 26;
    if (!VUdbRoom(1 + kQuadwords))
        return;
    CURdbP[0] = dmaTag(DMA_TAG_CNT, kQuadwords, 0);
    CURdbP[1] = VuVifPair(vifCode(VIF_FLUSH, 0, 0), vifCode(VIF_DIRECT, 0, 3));
    tListWriter out{reinterpret_cast<uint32_t*>(CURdbP + 2)};
    const uint32_t gs[12] = {0x8002u, 0x10000000u, 0xEu, 0, 0x5000Du, 0, 0x47u, 0, 5, 0, 0x08u, 0};
    for (uint32_t w : gs)
        out.Put(w);
    out.Put(kStcycl11);
    out.Put(vifUnpack(VIF_V4_32, 9, 0));
    out.PutMatrix(FinalClip);
    out.PutMatrix(DadiMatrixSystem::arCTM);
    const unsigned T = m_TripleBufferBase, O = m_TripleBufferOffset;
    for (uint32_t w : {T, T + O, T + 2 * O, 0u})
        out.Put(w);
    out.Put(vifUnpack(VIF_V2_32, 1, 9));
    out.Put(m_MemberBufferStart + m_MemberBufferSize);
    out.Put(m_MemberBufferStart);
    for (unsigned k = 0; k < 3; ++k) {
        out.Put(vifUnpack(VIF_V4_32, 4, T + k * O));
        // Each strip buffer opens with this four-quadword header. Its third quadword carries TEX0,
        // which CrowdMemberVUSetup overwrites at buffer + 2; the vertices follow from buffer + 4.
        const uint32_t header[16] = {2, 0x10000000u, 0xEu, 0, 0, 0, 0x3Fu, 0, 0, 0, 6, 0, 0x8000u, 0x302E4000u, 0x412u, 0};
        for (uint32_t w : header)
            out.Put(w);
    }
    CURdbP += 2 + 2 * kQuadwords;
}

bool CrowdHandler::CrowdMemberVUSetup(CrowdModel* model, CrowdMember* member, int frame, int anim)
{
    // CrowdDraw resets this to 0, so a frame's first member takes the upper half, the first of the
    // two addresses sent to VU address 9. Alternating lets one member's data load while the
    // previous one is still being drawn.
    m_MemberBufferHigh ^= 1;
    const unsigned half = m_MemberBufferHigh ? m_MemberBufferStart + m_MemberBufferSize : m_MemberBufferStart;
    // Strip 0 uses this buffer, whose header gets the member's texture, and later strips step on
    // from it: after buffer 1, a member with three strips gets 2, 0 and 1.
    const unsigned k = static_cast<unsigned>(m_TripleBufferState + 1) % 3;
    m_TripleBufferState = static_cast<int>(k);
    float light[3];
    member->GetLighting(light);
    DadiTexture* texture = m_CrowdTextures[member->m_TextureNumber];
    uint64_t tex0 = 0;
    if (texture != nullptr && pTextureManager != nullptr) {
        pTextureManager->CachedUploadTexture(texture, true);
        tex0 = texture->TEX0;
    }
    const bool newTexture = m_TexUploadCache[k] != tex0;
    CrowdMemberUploadCache& cache = m_MemberCache[m_MemberBufferHigh];
    // Halves alternate, so this compares with the member set up two before. If he had the same
    // model, animation and frame, the positions are already in this half and are not sent again.
    const bool newFrame = cache.model != model || cache.anim != anim || cache.frame != frame;
    const unsigned P = model->m_NumVerticesInVertList;
    const int cnt = newTexture ? 2 : 1;
    if (!VUdbRoom(1 + cnt + 1 + (newFrame ? 1 : 0) + 1))
        return false;
    uint64_t* p = CURdbP;
    p[0] = dmaTag(DMA_TAG_CNT, static_cast<uint32_t>(cnt), 0);
    // The start of the previous member's last strip goes out before any of this member's data.
    // Writing is then set to consecutive quadwords for his light, matrix and positions.
    const uint32_t first = PendingStartOr(kStcycl31);
    p[1] = VuVifPair(first, kStcycl11);
    tListWriter out{reinterpret_cast<uint32_t*>(p + 2)};
    const unsigned buffer = m_TripleBufferBase + k * m_TripleBufferOffset;
    if (newTexture) {
        out.Put(vifUnpack(VIF_V3_32, 1, buffer + 2));
        out.Put(static_cast<uint32_t>(tex0));
        out.Put(static_cast<uint32_t>(tex0 >> 32));
        out.Put(6);
    }
    out.Put(vifUnpack(VIF_V3_32, 1, half));
    for (float l : light)
        out.Put(FloatWord(l));
    p += 2 + 2 * cnt;
    p[0] = dmaTag(DMA_TAG_REF, 4, dmaAddress(member->m_Matrix));
    p[1] = VuVifPair(vifCode(VIF_ITOP, 0, model->m_NumVerts[0]), vifUnpack(VIF_V4_32, 4, half + 1));
    p += 2;
    if (newFrame) {
        p[0] = dmaTag(DMA_TAG_REF, static_cast<uint32_t>(Quadwords(3ull * P)),
                      dmaAddress(model->GetAnimVerticies(static_cast<unsigned>(anim), static_cast<unsigned>(frame))));
        p[1] = VuVifPair(vifCode(VIF_NOP, 0, 0), vifUnpack(VIF_V3_8, P, half + 5));
        p += 2;
    }
    CURdbP = p;
    // Recorded only once the data is in the list, so a dropped packet leaves the caches as they
    // were.
    m_TexUploadCache[k] = tex0;
    cache = {model, anim, frame};
    return true;
}

bool CrowdHandler::CrowdMemberDrawStrip(CrowdModel* model, unsigned stripNum)
{
    const unsigned n = model->m_NumVerts[stripNum];
    unsigned k = static_cast<unsigned>(m_TripleBufferState);
    if (stripNum > 0) {
        k = (k + 1) % 3;
        m_TripleBufferState = static_cast<int>(k);
    }
    // Two quadwords are written but three asked for; the spare one keeps room for CrowdDraw's
    // closing start.
    if (!VUdbRoom(2 + 1))
        return false;
    const unsigned buffer = m_TripleBufferBase + k * m_TripleBufferOffset;
    uint64_t* p = CURdbP;
    p[0] = dmaTag(DMA_TAG_REF, static_cast<uint32_t>(Quadwords(3ull * n)), dmaAddress(model->GetRGBValues(stripNum)));
    // For strip 0 the set-up has already used the pending start, so the filler goes out and
    // switches writing to every third quadword. Later strips carry the previous strip's start
    // instead and keep that cycle. Colours land at buffer + 5, + 8 and so on, texture coordinates
    // at + 4, + 7.
    p[1] = VuVifPair(PendingStartOr(kStcycl31), vifUnpack(VIF_V3_8, n, buffer + 5, true));
    p[2] = dmaTag(DMA_TAG_REF, n, dmaAddress(model->GetSTQArray(stripNum)));
    // VIF1 passes ITOP on when a program starts, so this count must come after the previous
    // strip's start, which sits in the tag before it.
    p[3] = VuVifPair(vifCode(VIF_ITOP, 0, n), vifUnpack(VIF_V4_32, n, buffer + 4));
    CURdbP = p + 4;
    // Held back for the next packet. The entry depends on the buffer, and a member's first strip
    // has its own set of entries.
    m_PendingMSCalOffset = stripNum == 0 ? CrowdVU1DrawFirstEntries[k] : CrowdVU1DrawStripEntries[k];
    return true;
}
