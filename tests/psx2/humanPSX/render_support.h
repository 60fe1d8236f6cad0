// The people renderer driven as the frame drives it, on the small figure of
// vu1_figure.h: the renderer's switches and holders saved and put back
// around each test, bipeds posed and placed on the ice, and every body,
// head and piece of equipment the renderer sends on recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Global/src/ai/Game.h"
#include "Global/src/db/DBEquipment.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/gRender/DrawableBiped.h"
#include "Global/src/gRender/DrawableProp.h"
#include "Global/src/gRender/RenderGame.h"
#include "bWare/inc/bMemory.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/src/humanPSX/FantasyHandler.h"
#include "psx2/src/humanPSX/HumanAssets.h"
#include "psx2/src/humanPSX/HumanPSX.h"
#include "psx2/src/humanPSX/HumanProps.h"
#include "tests/psx2/humanPSX/vu1_figure.h"
#include "tests/psx2/humanPSX/vu1_pictures.h"

namespace peoplerender {

// A body or head as sent, with the hands' and gloves' visibility of that
// moment.
struct SentBody {
    // A copy taken during the callback, so it outlives the renderer's own record; the biped
    // pointer in it is good only until TearDown deletes the bipeds.
    tBodyDraw draw;
    bool handsShown;
    bool glovesShown;
    bool hairShown;
    DadiTexture* face;
};

// The observers are plain functions with no fixture to write to, so the record lives in a
// function-local static. Being inline, it is one list for the whole program, and SetUp has to
// empty it before each test.
inline std::vector<SentBody>& Bodies()
{
    static std::vector<SentBody> bodies;
    return bodies;
}

inline std::vector<tEquipmentDraw>& Pieces()
{
    static std::vector<tEquipmentDraw> pieces;
    return pieces;
}

// The index goes straight into humanMaterials without a range check, so pass only a valid material
// number.
inline bool Shown(signed char material) { return !(humanMaterials[material].m_uFlags & HM_HIDDEN); }

inline void RecordBody(const tBodyDraw& d)
{
    // Hands and gloves count as shown only when both sides are: with the left glove hidden and the
    // right one visible, glovesShown is false. The flags and the face texture are read from the
    // shared material table now, because the table may be dressed differently for the next person.
    Bodies().push_back(
        {d, Shown(matLeftHand) && Shown(matRightHand), Shown(matLeftGlove) && Shown(matRightGlove), Shown(matHair),
         humanMaterials[matFace].m_pTexture});
}

inline void RecordPiece(const tEquipmentDraw& d) { Pieces().push_back(d); }

inline bool SameMatrix(const bMatrix4x4& a, const bMatrix4x4& b, float tolerance = 1e-5f)
{
    // Reads each matrix as 16 consecutive floats starting at m11. The tolerance is absolute and
    // applies to each element by itself: 1.0 against 1.00002 differs by 2e-5 and fails the default
    // 1e-5.
    const float* x = &a.m11;
    const float* y = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (x[i] - y[i] > tolerance || y[i] - x[i] > tolerance)
            return false;
    return true;
}

// An equipment catalogue of the given records, in place of the file's.
class Catalogue {
public:
    explicit Catalogue(const std::vector<tFEEquipment>& entries) : db("fe\\no_such_catalogue.db")
    {
        // The table left by the constructor is released first, and its replacement comes from
        // bMalloc, so the block matches the allocator that bFree belongs to.
        bFree(db.mEquipmentDB);
        const int bytes = static_cast<int>(entries.size() * sizeof(tFEEquipment));
        db.mEquipmentDB = static_cast<tFEEquipment*>(bMalloc(bytes, 0x10));
        std::memcpy(db.mEquipmentDB, entries.data(), static_cast<size_t>(bytes));
        // Counts records, not bytes: a catalogue of two entries stores 2 here, while the copy
        // above moved 2 * sizeof(tFEEquipment) bytes.
        db.mDefaultEquipmentCount = static_cast<uint32_t>(entries.size());
    }

private:
    cDBEquipment db;
};

inline tFEEquipment Item(uint16_t model, uint16_t texture)
{
    // Value-initialised, so every field other than the two set below is zero.
    tFEEquipment e{};
    e.gameModel = model;
    e.gameTexture = texture;
    return e;
}

class PeopleRenderTest : public ::testing::Test {
protected:
    tTextureManager* manager = nullptr;
    DadiView* view = nullptr;
    Dadi2PointCamera* camera = nullptr;
    // Each resident texture is built on a pointer into one of these inner vectors, so the pixels
    // must outlive the textures. Adding another texture may move the inner vectors but not their
    // buffers, so earlier pointers stay good.
    std::vector<std::vector<uint32_t>> texels;
    std::vector<DadiTexture*> textures;
    std::vector<tDrawableBiped*> bipeds;
    std::vector<PolySkel*> meshes;
    cFEManager frontEnd;

    void SetUp() override
    {
        // The three renderers are copied whole before anything is set up, so a test may change any
        // of their members and TearDown can assign the copies back.
        savedPlayer = new cHumanPlayer(HumanPLAYER);
        savedGoalie = new cHumanGoalie(HumanGOALIE);
        savedRef = new cHumanRef(HumanREF);
        savedView = DadiDevice::pView;
        savedFrontEnd = pFEManager;
        savedSubState = tGame::ePlaySubState;
        savedFullgeom = fullgeom;
        savedSlot = Human.pHumanDynamicTex[0];

        HumanMaterials::Initialize();
        manager = new tTextureManager;
        view = new DadiView;
        // The camera stands 6 units back on -y at height 1.4 and looks slightly down at height
        // 0.8, so +x is to the right in the picture. It is allocated by the call and deleted
        // through TearDownPeopleScene.
        camera = peoplefigure::StartPeopleScene(bVector3(0.0f, -6.0f, 1.4f), bVector3(0.0f, 0.0f, 0.8f));
        view->SetCamera(camera);
        DadiDevice::pView = view;
        peoplefigure::FirstPeopleFrame();

        // Points the global at a member of this fixture, so TearDown has to put the old pointer
        // back before the fixture is destroyed.
        pFEManager = &frontEnd;
        bHumansInitialized = true;
        SKIP_CAMERA = false;
        nForce = -1;
        gReflectionsEnabled = 1;
        fullgeom = 0;
        numDroppedBipeds = 0;
        tGame::ePlaySubState = PSS_GAME_PLAY;
        Human.EmptyHumanDrawList();
        Bodies().clear();
        Pieces().clear();
        // Hooked up last, after the lists are emptied, so a test starts with no records from the
        // set-up.
        gBodyDrawObserver = RecordBody;
        gEquipmentDrawObserver = RecordPiece;
    }

    void TearDown() override
    {
        // Unhooked first, so nothing done during the clean-up can add to the lists.
        gBodyDrawObserver = nullptr;
        gEquipmentDrawObserver = nullptr;
        // Emptied before the bipeds are deleted below, so the list cannot be left referring to
        // them.
        Human.EmptyHumanDrawList();
        Human.pCrtDynamicTex = nullptr;
        Human.pHumanDynamicTex[0] = savedSlot;
        for (tDrawableBiped* b : bipeds)
            delete b;
        for (PolySkel* m : meshes)
            delete m;
        // Assigned back in place rather than swapped, so the global renderers keep their
        // addresses; the copies can then be deleted.
        HumanPLAYER = *savedPlayer;
        HumanGOALIE = *savedGoalie;
        HumanREF = *savedRef;
        delete savedPlayer;
        delete savedGoalie;
        delete savedRef;
        DadiDevice::pView = savedView;
        pFEManager = savedFrontEnd;
        tGame::ePlaySubState = savedSubState;
        fullgeom = savedFullgeom;
        // From here the switches go back to fixed values, not to saved ones, so a new switch
        // changed by a test needs its own line here or in the saved set.
        bHumansInitialized = false;
        SKIP_CAMERA = false;
        nForce = -1;
        gReflectionsEnabled = 1;
        headPSXExpressionTweak = -1;
        g_FantasyHandler.m_bFantasyDescValid = false;
        // Comes last because it deletes the view and the texture manager: DadiDevice::pView no
        // longer points at that view by now, and the textures are freed through the manager before
        // it goes.
        peoplefigure::TearDownPeopleScene(manager, textures, camera, view);
    }

    // A person standing at (x, y) in the figure's standing pose (joints past
    // the figure's ten at the neck), facing the camera.
    tDrawableBiped* Person(eObjectType type, float x, float y, tFEPlayer* record = nullptr)
    {
        auto* b = new tDrawableBiped(type);
        b->ObjectType = type;
        b->pRosterEntry = record;
        *b->WorldMatrix = peoplefigure::Translate(x, y, 0.0f);
        const std::vector<bMatrix4x4> pose = peoplefigure::PoseOf(peoplefigure::Standing());
        for (int j = 0; j < NUM_BIPED_JOINTS; ++j) {
            // Standing has no turns, so each of the first ten matrices is just a move to the
            // joint's pivot: joint 2 adds (0.1, 0, 0), then (0, 0, -0.4) to the spine's (0, 0,
            // 0.9) and lands at (0.1, 0, 0.5).
            const bMatrix4x4 m = j < peoplefigure::kJoints ? pose[static_cast<size_t>(j)]
                                                          : peoplefigure::Translate(0.0f, 0.0f, 1.55f);
            // Both buffers get the same matrix at the biped's current T1 index, so the physics
            // pose and the joint pose agree whichever is read.
            b->PhysicsMatrixBuffers[b->nJointBufferIndexT1][j] = m;
            b->JointMatrixBuffers[b->nJointBufferIndexT1][j] = m;
        }
        bipeds.push_back(b);
        return b;
    }

    // A piece of the person's knocked loose and lying at (x, y).
    tDrawableProp* LooseProp(tDrawableBiped* b, ePropType type, float x, float y)
    {
        auto* p = new tDrawableProp;
        p->pBiped = b;
        p->PropID = type;
        p->WorldMatrix = peoplefigure::Translate(x, y, 0.05f);
        p->bVisible = 1;
        // There is one slot per type, so call this at most once for each type on a person; a
        // second prop would replace the pointer to the first.
        b->pProps[type] = p;  // the person deletes his props
        return p;
    }

    PolySkel* Figure(bool goalie)
    {
        // The goalie differs in three material names (pads, blocker and glove) and in thicker
        // shins, 0.1 against 0.07. The geometry is otherwise the same.
        PolySkel* m = peoplefigure::MakeFigure(goalie ? peoplefigure::kGoalieMaterials : peoplefigure::kSkaterMaterials,
                                               goalie ? 0.1f : 0.07f);
        m->BuildReflection(goalie ? 1 : 0);
        meshes.push_back(m);
        return m;
    }

    DadiTexture* Checked(uint32_t a, uint32_t b)
    {
        // Squares of 4 texels make 8 by 8 squares on the 32 by 32 texture. The square at the
        // origin has an even sum and takes `b`; its neighbours take `a`.
        textures.push_back(peoplefigure::CheckedTexture(manager, texels, a, b, 4));
        return textures.back();
    }

    // Bodies of a kind sent for the person.
    int Sent(const tDrawableBiped* b, bool reflection, bool head = false) const
    {
        int n = 0;
        // Each comparison adds 1 or 0. Heads are counted apart from bodies, so a person sent once
        // with his head gives 1 for head = false and 1 for head = true.
        for (const SentBody& s : Bodies())
            n += s.draw.biped == b && s.draw.reflection == reflection && s.draw.head == head;
        return n;
    }

private:
    cHumanPlayer* savedPlayer = nullptr;
    cHumanGoalie* savedGoalie = nullptr;
    cHumanRef* savedRef = nullptr;
    DadiView* savedView = nullptr;
    cFEManager* savedFrontEnd = nullptr;
    tPlaySubState savedSubState = PSS_GAME_PLAY;
    int savedFullgeom = 1;
    cDynamicTex savedSlot;
};

} // namespace peoplerender
