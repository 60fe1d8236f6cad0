#include "Global/src/camera/MaxCameraController.h"

#include "Global/src/ai/Game.h"
#include "Global/src/camera/CameraAnimation.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/StadiumNames.h"
#include "Global/src/inventory/Inventory.h"
#include "Global/src/physics/Pmath.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bStrings.h"
#include "psx2/dadi/inc/DadiCamera.h"
#include "psx2/dadi/inc/DadiQuaternion.h"

float END_LOOK_AHEAD = 0.0f;

tStadiumHash g_StadiumHash;
static_assert(sizeof(tStadiumHash::m_StadiumHash) / sizeof(int) == NUM_STADIUMS, "one hash per arena");

tStadiumHash::tStadiumHash()
{
    m_FantasyHash = static_cast<int>(bStringHash("fantasy"));
    m_JuniorHash = static_cast<int>(bStringHash("junior"));
    for (int i = 0; i < NUM_STADIUMS; ++i) {
        char name[64] = {};
        const char* from = gStadiumNames[i] != nullptr ? gStadiumNames[i] : "";
        for (int c = 0; c < static_cast<int>(sizeof name) - 1 && from[c] != '\0'; ++c)
            name[c] = bToLower(from[c]);
        m_StadiumHash[i] = static_cast<int>(bStringHash(name));
    }
}

namespace {

// Keys are authored 30 to the second.
constexpr float SECONDS_PER_KEY = 0.033333335f;
constexpr float KEYS_PER_SECOND = 30.0f;
// Two keys whose cameras stand this far apart (squared, m) are a cut, never
// a move.
constexpr float CUT_DISTANCE_SQUARED = 0.25f;
// The arenas whose cinematics may carry a camera of their family.
constexpr int FIRST_JUNIOR_STADIUM = 38;
constexpr int LAST_JUNIOR_STADIUM = 52;
constexpr int LAST_OUTDOOR_STADIUM = 83;

// A camera animation can be played once it has an interval to blend over.
bool Playable(const CameraAnimation* animation)
{
    return animation != nullptr && animation->cameraKeys != nullptr && animation->numKeys >= 2;
}

float TotalTime(const CameraAnimation* animation)
{
    return animation != nullptr && animation->numKeys > 0 ? static_cast<float>(animation->numKeys) * SECONDS_PER_KEY
                                                          : 0.0f;
}

CameraAnimation* FindCameraIn(const char* inventory, int id)
{
    Inventory* group = theInventory.FindInventory(inventory);
    return group != nullptr ? group->FindCamera(id) : nullptr;
}

// A float in angle units, truncated to a 16-bit angle. A value no angle
// could have (a damaged key) gives 0.
unsigned short TruncatedAngle(float a)
{
    if (!(a > -2147483648.0f && a < 2147483648.0f))
        return 0;
    return static_cast<unsigned short>(static_cast<long long>(a));
}

float Clamp01(float f)
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// The key's orientation as a rotation (camera axes in its rows).
bMatrix4x4 Rotation(const float q[4])
{
    bMatrix4x4 m;
    QuaternionToMatrix(m, tQuaternion(q[0], q[1], q[2], q[3]));
    return m;
}

// Where the key's camera stands: its position is kept in its own axes.
bVector3 WorldPosition(const CameraKey& key)
{
    const bMatrix4x4 r = Rotation(key.orientation);
    const float* p = key.position;
    return bVector3(p[0] * r.m11 + p[1] * r.m21 + p[2] * r.m31, p[0] * r.m12 + p[1] * r.m22 + p[2] * r.m32,
                    p[0] * r.m13 + p[1] * r.m23 + p[2] * r.m33);
}

bool IsCut(const CameraKey& a, const CameraKey& b)
{
    const bVector3 pa = WorldPosition(a);
    const bVector3 pb = WorldPosition(b);
    const float dx = pb.x - pa.x;
    const float dy = pb.y - pa.y;
    const float dz = pb.z - pa.z;
    return dx * dx + dy * dy + dz * dz >= CUT_DISTANCE_SQUARED;
}

// The camera between two keys: position blended straight, orientation along
// the shorter arc, the position as the matrix's translation row.
void PlaceBetween(DadiMatrixCamera* camera, const CameraKey& a, const CameraKey& b, float f)
{
    arQUATERNION qa = {a.orientation[0], a.orientation[1], a.orientation[2], a.orientation[3]};
    // The blend may turn its second quaternion round: never the key's own.
    arQUATERNION qb = {b.orientation[0], b.orientation[1], b.orientation[2], b.orientation[3]};
    arQUATERNION q;
    QuaternionSphericalLinearInterpolate(&q, &qa, &qb, f);
    const float blended[4] = {q.r, q.i, q.j, q.k};
    bMatrix4x4 m = Rotation(blended);
    m.m41 = a.position[0] + f * (b.position[0] - a.position[0]);
    m.m42 = a.position[1] + f * (b.position[1] - a.position[1]);
    m.m43 = a.position[2] + f * (b.position[2] - a.position[2]);
    camera->SetCameraMatrix(&m);
    camera->UpdateMatrix();
}

int TaskState()
{
    return pTaskManager != nullptr ? pTaskManager->GetState() : 0;
}

bool IsArenaCamera(int id)
{
    if (id == g_StadiumHash.m_FantasyHash || id == g_StadiumHash.m_JuniorHash)
        return true;
    for (int hash : g_StadiumHash.m_StadiumHash)
        if (id == hash)
            return true;
    return false;
}

// The current arena's own camera among the cinematic's, or one of its
// family's; else a generic one drawn from the match stream, so that both
// consoles of an online match choose alike.
CameraAnimation* ChooseAnimaticCamera()
{
    Inventory* nis = theInventory.FindInventory("nis");
    if (nis == nullptr)
        return nullptr;
    const int arena = pFEManager != nullptr ? static_cast<int>(pFEManager->mArenaIndex) : -1;
    const bool known = arena >= 0 && arena < NUM_STADIUMS;
    const bool outdoor = arena >= STADIUM_FIRST_OUTDOOR && arena <= LAST_OUTDOOR_STADIUM;
    const bool junior = arena >= FIRST_JUNIOR_STADIUM && arena <= LAST_JUNIOR_STADIUM;

    int generic = 0;
    bPList<CameraAnimation>& cameras = nis->cameras;
    for (bPNode* n = cameras.GetHead(); n != cameras.EndOfList(); n = n->GetNext()) {
        CameraAnimation* camera = bPList<CameraAnimation>::ObjectOf(n);
        if (known && camera->id == g_StadiumHash.m_StadiumHash[arena])
            return camera;
        if (outdoor && camera->id == g_StadiumHash.m_FantasyHash)
            return camera;
        if (junior && camera->id == g_StadiumHash.m_JuniorHash)
            return camera;
        if (!IsArenaCamera(camera->id))
            ++generic;
    }
    if (generic == 0)
        return nullptr;
    int pick = GameRandomDebug(generic, __FILE__, __LINE__);
    for (bPNode* n = cameras.GetHead(); n != cameras.EndOfList(); n = n->GetNext()) {
        CameraAnimation* camera = bPList<CameraAnimation>::ObjectOf(n);
        if (!IsArenaCamera(camera->id) && pick-- == 0)
            return camera;
    }
    return nullptr;
}

}  // namespace

tMaxCameraController::tMaxCameraController(int id)
{
    animation = FindCameraIn("nis", id);
    if (animation == nullptr)
        animation = FindCameraIn("fight", id);
    if (animation == nullptr)
        animation = FindCameraIn("maxcam", id);
    time = 0.0f;
    totalTime = TotalTime(animation);
    arCamera = new DadiMatrixCamera(nullptr);
}

tMaxCameraController::tMaxCameraController() = default;

tMaxCameraController::~tMaxCameraController()
{
    delete arCamera;
}

DadiMatrixCamera* tMaxCameraController::MatrixCamera()
{
    return static_cast<DadiMatrixCamera*>(arCamera);
}

void tMaxCameraController::SelectRandomAnimaticCamera()
{
    animation = ChooseAnimaticCamera();
    time = 0.0f;
    totalTime = TotalTime(animation);
    if (arCamera == nullptr)
        arCamera = new DadiMatrixCamera(nullptr);
}

int tMaxCameraController::Think(float dt)
{
    // Nothing to play: the camera has ended before it began.
    if (!Playable(animation) || arCamera == nullptr) {
        time = totalTime;
        return 1;
    }
    time += dt;
    if (time > totalTime - END_LOOK_AHEAD) {
        const int state = TaskState();
        if (state != nTS_USERPAUSE && state != nTS_INTERMISSION) {
            time = totalTime;
            return 1;
        }
        // Paused, the animation goes round again from its overshoot.
        while (time > totalTime - END_LOOK_AHEAD)
            time -= totalTime;
    }

    const int numKeys = animation->numKeys;
    const float s = static_cast<float>(numKeys - 1) * time / totalTime;
    int k = static_cast<int>(s);
    if (k > numKeys - 2)
        k = numKeys - 2;
    if (k < 0)
        k = 0;
    const float f = Clamp01(s - static_cast<float>(k));
    CameraKey a = animation->cameraKeys[k];
    CameraKey b = animation->cameraKeys[k + 1];
    if (IsCut(a, b)) {
        if (f <= 0.5f)
            b = a;
        else
            a = b;
    }
    PlaceBetween(MatrixCamera(), a, b, f);
    arCamera->SetFOV(TruncatedAngle(2.0f * (a.fovx + f * (b.fovx - a.fovx))),
                     TruncatedAngle(2.0f * (a.fovy + f * (b.fovy - a.fovy))));
    fTargetDistance = a.targetDistance / 1000.0f;
    return 0;
}

tMaxCameraControllerSplit::tMaxCameraControllerSplit()
{
    animationAA = FindCameraIn("nis", static_cast<int>(bStringHash("camera01")));
    animationBB = FindCameraIn("nis", static_cast<int>(bStringHash("camera02")));
    time = 0.0f;
    totalTime = TotalTime(animationAA);
    arCamera = new DadiMatrixCamera(nullptr);
    cycle = 0;
}

tMaxCameraControllerSplit::~tMaxCameraControllerSplit()
{
    delete arCamera;
}

DadiMatrixCamera* tMaxCameraControllerSplit::MatrixCamera()
{
    return static_cast<DadiMatrixCamera*>(arCamera);
}

int tMaxCameraControllerSplit::Think(float dt)
{
    if (!Playable(animationAA) || !Playable(animationBB)) {
        time = totalTime;
        return 1;
    }
    time += dt;
    if (!(time < totalTime - END_LOOK_AHEAD)) {
        time = totalTime;
        return 1;
    }
    const CameraAnimation* animation = cycle == 0 ? animationAA : animationBB;
    const int numKeys = animation->numKeys;
    int k = static_cast<int>(static_cast<float>(numKeys - 1) * time / totalTime);
    if (k > numKeys - 2)
        k = numKeys - 2;
    if (k < 0)
        k = 0;
    // Keys 1/30 s apart, while the key is found over the whole length: near
    // the end the two disagree, and the camera stays on the later key
    // rather than running past it.
    const float f = Clamp01((time - static_cast<float>(k) / KEYS_PER_SECOND) * KEYS_PER_SECOND);
    const CameraKey& a = animation->cameraKeys[k];
    const CameraKey& b = animation->cameraKeys[k + 1];
    PlaceBetween(MatrixCamera(), a, b, f);
    arCamera->SetFOV(static_cast<unsigned short>(2 * static_cast<int>(TruncatedAngle(b.fovx))),
                     static_cast<unsigned short>(2 * static_cast<int>(TruncatedAngle(b.fovy))));
    cycle = 1 - cycle;
    return 0;
}
