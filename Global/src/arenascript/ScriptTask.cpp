// The arena script's threads: the byte-code interpreter. Every index the
// code carries (positions, objects, animations, samples, effects) is checked
// before use; a bad one makes its instruction do nothing, so a damaged
// script can stall a prop but never reach outside its tables.
#include <cstring>

#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/effects/EffectSystem.h"
#include "Global/src/sound/Ambience.h"
#include "Global/src/sound/SFXManager.h"
#include "Global/src/sound/Sound.h"
#include "bWare/inc/bMath.h"

const tElement* cTask::pCompiledScript = nullptr;
// Counts the elements of pCompiledScript. ValidPosition bounds fetches and jumps by it, so the two
// must be set together.
int32_t cTask::nCompiledScriptLength = 0;
// Copied into each thread as CreateNewTask starts it, so a later change leaves running threads as
// they are.
bool IsNISRunning = false;

namespace {

// One thirtieth: script times count 30 frames to the unit, so frame 30 becomes about 1.0.
constexpr float kFrame = 0.033333335f;

float AsFloat(int32_t bits)
{
    float f;
    // Copies the bits, since reading an integer through a float pointer is undefined.
    std::memcpy(&f, &bits, 4);
    return f;
}

int32_t AsBits(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

bool ValidPosition(int32_t p)
{
    return p >= 0 && p < cTask::nCompiledScriptLength;
}

// The three floats the compiler pushes for a point, x first (z on top).
bVector3 PopPoint(cParamsStack& st)
{
    const float z = st.PopFloat();
    const float y = st.PopFloat();
    const float x = st.PopFloat();
    return bVector3(x, y, z);
}

// Gives null for a number outside the table, and callers test the result, because a slot may hold
// no sample either.
bSample* SampleOf(int32_t s)
{
    if (s < 0 || s >= g_Resources.SamplesNumber || g_Resources.pSamplePtrArr == nullptr)
        return nullptr;
    return g_Resources.pSamplePtrArr[s].pSample;
}

}  // namespace

void cParamsStack::PushFloat(float f)
{
    Push(AsBits(f));
}

float cParamsStack::PopFloat()
{
    return AsFloat(Pop());
}

int32_t cTask::Fetch()
{
    // The position moves on even when it is out of range. An instruction fetched there reads as
    // op_end, so a thread that runs off the code finishes.
    const int32_t at = m_nCurrentPos++;
    if (pCompiledScript == nullptr || !ValidPosition(at))
        return op_end;
    return pCompiledScript[at].i;
}

void cTask::RunUntilPaused()
{
    // A task that waited last frame tries its wait again first.
    if (IsComplete)
        return;
    // The body runs before the test because Paused is still set from the last wait; Run clears it.
    do
        Run();
    while (!IsComplete && !Paused);
}

// Executes one instruction. Jump targets stand in the code behind the opcode and are fetched;
// other operands come off the stack, last pushed first. Operands are popped even when the object
// is missing or keeps quiet, so that the stack stays level for the instructions after it.
void cTask::Run()
{
    if (IsComplete)
        return;
    Paused = false;
    const int32_t op = Fetch();
    tObjectRecord* obj = g_Resources.Object(ObjID);
    // The master of a list speaks for it: the other elements keep quiet.
    const bool speaks = obj != nullptr && !(obj->Slave && !obj->Dummy);
    cParamsStack& st = m_ParamsStack;
    // Steps back onto the opcode so that the next run tries it again. This fits only instructions
    // that have fetched and popped nothing yet, as op_end and op_wait_for_frame have not.
    auto waitHere = [this] {
        --m_nCurrentPos;
        Paused = true;
    };

    switch (op) {
    case op_push_int:
        st.Push(Fetch());
        break;
    case op_check_event: {
        const int32_t target = Fetch();
        if (nExternalEvent != st.Pop() && ValidPosition(target))
            m_nCurrentPos = target;
        break;
    }
    case op_check_event_with_params: {
        const int32_t target = Fetch();
        const int32_t e = st.Pop();
        bool anyPair = false;
        // Empties the stack, taking all that is left as pairs. One equal pair is enough, so the
        // lines of the check are alternatives; with no pairs the test fails.
        while (st.m_nStackIndex > 0) {
            const int32_t a = st.Pop();
            const int32_t b = st.Pop();
            anyPair = anyPair || a == b;
        }
        if (!(nExternalEvent == e && anyPair) && ValidPosition(target))
            m_nCurrentPos = target;
        break;
    }
    case op_start_new_and_continue: {
        const int32_t target = Fetch();
        const int32_t k = st.Pop();
        tObjectRecord* group = g_Resources.Object(k);
        int32_t j = 0;
        if (group != nullptr && group->ArraySize != 0)
            j = st.Pop();
        if (group != nullptr && j >= 0 && (group->ArraySize == 0 || j < group->ArraySize)) {
            // The fetch of the target has moved m_nCurrentPos to the first element of the object's
            // section, which is where the new thread starts. With k = 10, ListSize 3 and j = 2 the
            // element is object 16.
            if (tObjectRecord* entry = g_Resources.Object(k + j * group->ListSize))
                entry->CreateNewTask(m_nCurrentPos, this);
        }
        if (ValidPosition(target))
            m_nCurrentPos = target;
        break;
    }
    case op_end:
        if (obj != nullptr) {
            // An object's thread stays until its animation has stopped, and only then gives up its
            // hold on the object.
            if (obj->AnimationIsRunning) {
                waitHere();
                return;
            }
            obj->TaskID = -1;
            obj->AnimationIsRunning = false;
        }
        ObjID = -1;
        IsComplete = true;
        break;
    case op_switch_end:
        st.Pop();
        break;
    case op_case: {
        const int32_t target = Fetch();
        const int32_t c = st.Pop();
        const int32_t v = st.Pop();
        if (c != v) {
            // The value goes back for the next case to compare, or for op_switch_end to drop.
            st.Push(v);
            if (ValidPosition(target))
                m_nCurrentPos = target;
        }
        break;
    }
    case op_jump: {
        const int32_t target = Fetch();
        if (ValidPosition(target))
            m_nCurrentPos = target;
        break;
    }
    case op_wait_for_frame:
        // Both times start at 0, so a line at frame 0 runs at once.
        if (!(m_nLastFrameTime <= m_nCurrentTime))
            waitHere();
        break;
    case op_absolute_time_set:
        m_nLastFrameTime = static_cast<float>(st.Pop()) * kFrame;
        break;
    case op_relative_time_add:
        m_nLastFrameTime += static_cast<float>(st.Pop()) * kFrame;
        break;
    case op_goto_frame: {
        const int32_t n = st.Pop();
        const int32_t p = st.Pop();
        if (ValidPosition(p)) {
            // The clock takes the frame that was named, not that of the line reached. A goto 5
            // that lands on the line at 10 therefore still waits 5 frames for it.
            m_nCurrentTime = m_nLastFrameTime = static_cast<float>(n) * kFrame;
            m_nCurrentPos = p;
        }
        break;
    }
    case op_skip_to_frame: {
        const float t = static_cast<float>(st.Pop()) * kFrame;
        // Measured from the last line's time. From a line at 10, a skip to 40 hands Update 30
        // frames, about 1.0, in a single step.
        const float d = t - m_nLastFrameTime;
        m_nCurrentTime = m_nLastFrameTime = t;
        if (obj != nullptr)
            obj->Update(d);
        break;
    }
    case op_command_random: {
        const int32_t n = st.Pop();
        // Only the list's master gets past this, so the offsets are added once and not once for
        // each element.
        if (!speaks)
            break;
        if (n > 0)
            bRandom(n, &bDefaultSeed);
        // The draw is not used: what the players see is the list's members
        // starting one frame apart.
        const int count = obj->ListSize >= 2 ? obj->ListSize : 1;
        for (int i = 0; i < count; ++i) {
            tObjectRecord* element = g_Resources.Object(obj->ScriptID + i);
            if (element == nullptr || element->TaskID < 0 || element->TaskID >= g_Resources.TasksNumber)
                continue;
            // Element 3 is set back 3 frames. A following relative line keeps the delay, while an
            // absolute one overwrites it.
            g_Resources.TasksArr[element->TaskID].m_nLastFrameTime += static_cast<float>(i) * kFrame;
        }
        break;
    }
    case op_command_play_animation:
    case op_command_play_animation_backwards: {
        const int32_t a = st.Pop();
        if (obj != nullptr)
            obj->PlayAnimation(a, op == op_command_play_animation_backwards);
        break;
    }
    case op_set_animation_loop_count: {
        const int32_t n = st.Pop();
        if (obj != nullptr)
            obj->LoopNumber = n;
        break;
    }
    case op_set_animation_speed: {
        const int32_t n = st.Pop();
        // The script gives a percentage: 100 becomes 1.0 and 50 becomes 0.5.
        if (obj != nullptr)
            obj->PlaybackSpeed = static_cast<float>(n) * 0.01f;
        break;
    }
    case op_command_set_position: {
        // Here x is on top, unlike in PopPoint, because the three floats come from
        // op_get_event_param, which pushes z first.
        const float px = st.PopFloat();
        const float py = st.PopFloat();
        const float pz = st.PopFloat();
        if (obj != nullptr) {
            obj->x = px;
            obj->y = py;
            obj->z = pz;
        }
        break;
    }
    case op_command_set_visibility: {
        const int32_t n = st.Pop();
        if (obj != nullptr)
            obj->Visible = n != 0;
        break;
    }
    case op_command_play_sound: {
        bSample* sample = SampleOf(st.Pop());
        if (speaks && sample != nullptr && pSound != nullptr)
            pSound->Script_PlaySample(sample, obj->GetPosPtr(), 0);
        break;
    }
    case op_command_play_sound_3d: {
        bVector3 at = PopPoint(st);
        bSample* sample = SampleOf(st.Pop());
        if (speaks && sample != nullptr && pSound != nullptr)
            pSound->Script_PlaySample(sample, &at, 0);
        break;
    }
    case op_command_play_sound_effect: {
        // The second operand is on top; the compiler pushes 0 for it when the script leaves it
        // out.
        const int32_t v = st.Pop();
        const int32_t e = st.Pop();
        if (speaks && pSndFX != nullptr && e >= 0 && e < _ET_SE_NUMBER_OF_EVENTS_)
            pSndFX->PlaySoundEffect(static_cast<tSoundEventType>(e), *obj->GetPosPtr(),
                                    static_cast<unsigned int>(v), -1, -1);
        break;
    }
    case op_command_create_amb_looping: {
        bVector3 at = PopPoint(st);
        float p[10];
        // Filled from the back, so that p[0] is the first number after the sample in the script
        // and the last three numbers have gone into the point.
        for (int i = 9; i >= 0; --i)
            p[i] = st.PopFloat();
        bSample* sample = SampleOf(st.Pop());
        if (speaks && sample != nullptr)
            g_AmbienceSE.CreateLoopingObject(sample, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
                                             &at);
        break;
    }
    case op_command_create_amb_one_shot: {
        const float d = st.PopFloat();
        const float c = st.PopFloat();
        const float b = st.PopFloat();
        const float a = st.PopFloat();
        if (speaks)
            g_AmbienceSE.CreateOneShotObject(a, b, c, d);
        break;
    }
    case op_command_add_amb_one_shot: {
        bVector3 at = PopPoint(st);
        bSample* sample = SampleOf(st.Pop());
        if (speaks && sample != nullptr)
            g_AmbienceSE.AddOneShotSample(sample, &at);
        break;
    }
    case op_command_play_sfx: {
        const int32_t f = st.Pop();
        if (!speaks)
            break;
        // Earlier effects go even when no new one can start, so a number without a loaded effect
        // just stops what the object shows.
        gEffectsSystem.KillEffectsAssociatedWithObject(obj);
        if (f >= 0 && f < g_Resources.EffectsNumber && g_Resources.pEffectsIdArr != nullptr &&
            g_Resources.pEffectsIdArr[f].EffectGroupId >= 0)
            gEffectsSystem.Create(g_Resources.pEffectsIdArr[f].EffectGroupId, nullptr, nullptr, nullptr, obj);
        break;
    }
    case op_command_send_event: {
        const int32_t e = st.Pop();
        // The new event inherits this thread's own parameters, so its scripts read the same values
        // through geteventparam.
        if (speaks && e >= 0 && e < _ET_NUMBER_OF_EVENTS_)
            g_Resources.OnEvent(e, EventParams);
        break;
    }
    case op_get_event_param: {
        const int32_t k = st.Pop();
        const tEventParams& ep = EventParams;
        if (k >= 0 && k <= 3) {
            st.Push(ep.FourShorts[k]);
        } else if (k == 4 || k == 5) {
            const bVector3& v = k == 4 ? ep.v3Location : ep.v3ExtraVector;
            // Pushed from z to x, which leaves x on top for op_command_set_position. One lookup of
            // 4 or 5 thus yields three stack values where the others yield one.
            st.PushFloat(v.z);
            st.PushFloat(v.y);
            st.PushFloat(v.x);
        } else if (k == 6) {
            st.PushFloat(ep.Intensity);
        } else if (k == 7) {
            st.Push(ep.Team);
        } else if (k == 8) {
            st.Push(ep.SubType);
        } else if (k == 9) {
            st.Push(ep.SubType2);
        }
        break;
    }
    case op_command_start_crowd_wave:
        // Scripts start a wave by sending ET_ANIM_CROWD_WAVE; the command
        // only drops the operand the compiler wrote for it.
        st.Pop();
        break;
    default:
        // op_set_obj_id, op_switch_start and unknown opcodes do nothing.
        break;
    }
}

// Starts a thread at startPos for this object or, if it heads a list, one for each element, whose
// numbers follow its own. The elements run the same code at their own pace. If no thread is to be
// had, the elements already started keep theirs.
void tObjectRecord::CreateNewTask(int startPos, const cTask* parent)
{
    if (ScriptID == -1)
        return;
    const int n = ListSize != 0 ? ListSize : 1;
    for (int i = 0; i < n; ++i) {
        tObjectRecord* r = g_Resources.Object(ScriptID + i);
        if (r == nullptr)
            break;
        cTask* t = g_Resources.AcquireTask();
        if (t == nullptr)
            return;
        // The parameters are copied per thread, so the section can still read them after the
        // parent has ended.
        if (parent != nullptr)
            t->EventParams = parent->EventParams;
        t->ObjID = -1;
        t->IsComplete = false;
        t->m_nFirstPos = t->m_nCurrentPos = startPos;
        t->IsThisNISTask = IsNISRunning;
        t->m_nLastFrameTime = t->m_nCurrentTime = 0.0f;
        t->m_ParamsStack.m_nStackIndex = 0;
        // One object has one thread, so the old one is stopped; Run then returns at once for it
        // and cannot clear the new TaskID through op_end. The test against t->ID covers a reused
        // slot, where the new thread would otherwise stop itself.
        if (r->TaskID != -1 && r->TaskID != t->ID && r->TaskID < g_Resources.TasksNumber)
            g_Resources.TasksArr[r->TaskID].IsComplete = true;
        r->TaskID = t->ID;
        t->ObjID = r->ScriptID;
    }
}
