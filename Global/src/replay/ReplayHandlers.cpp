#include "Global/src/replay/ReplayHandlers.h"

#include "Global/src/db/DBLittleEndian.h"

cGlassReplayHandler* pGlassReplayHandler = nullptr;
cGamestateReplayHandler* pGamestateReplayHandler = nullptr;
tGamestateReplayPacket gGamestateReplayPacket = {};

bool cReplayUpdateTimer::TestForUpdate(float dt)
{
    return ReplayPacketDue(mfTime, mfUpdateRate, dt);
}

void WriteGamestatePacket(const tGamestateReplayPacket& packet, uint8_t* out)
{
    cDBByteWriter w(out);
    w.U32(static_cast<uint32_t>(packet.score[0]));
    w.U32(static_cast<uint32_t>(packet.score[1]));
    w.U32(static_cast<uint32_t>(packet.period));
}

tGamestateReplayPacket ReadGamestatePacket(const uint8_t* in)
{
    cDBByteReader r(in);
    tGamestateReplayPacket packet;
    packet.score[0] = r.S32();
    packet.score[1] = r.S32();
    packet.period = r.S32();
    return packet;
}

cGamestateReplayHandler::cGamestateReplayHandler()
{
    RegisterReplayObject("cGState", this, &uReplayTypeUID, &uReplayUID);
}

void cGamestateReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer*, float)
{
    if (data == nullptr || data->uSize < nGamestatePacketBytes)
        return;
    gGamestateReplayPacket = ReadGamestatePacket(data->aData);
}

cGlassReplayHandler::cGlassReplayHandler()
{
    RegisterReplayObject("cGlass", this, &uReplayTypeUID, &uReplayUID);
}

void cGlassReplayHandler::BreakGlass(int pane)
{
    if (nNumBrokenPanes < MAX_BROKEN_PANES)
        nBrokenPanes[nNumBrokenPanes++] = pane;
    fTimeToSave = 0.0f;
}

void cGlassReplayHandler::MakeGlass(int pane)
{
    int kept = 0;
    for (int i = 0; i < nNumBrokenPanes; ++i)
        if (nBrokenPanes[i] != pane)
            nBrokenPanes[kept++] = nBrokenPanes[i];
    nNumBrokenPanes = kept;
    fTimeToSave = 0.0f;
}

void cGlassReplayHandler::StoreReplayPacket(float dt)
{
    fTimeToSave -= dt;
    if (fTimeToSave > 0.0f)
        return;
    fTimeToSave = STORE_INTERVAL;
    uint8_t* out = OpenReplayPacket(uReplayTypeUID, uReplayUID, dt);
    if (out == nullptr)
        return;
    cDBByteWriter w(out);
    w.U16(static_cast<uint32_t>(nNumBrokenPanes));
    for (int i = 0; i < nNumBrokenPanes; ++i)
        w.U16(static_cast<uint32_t>(nBrokenPanes[i]));
    pNewReplayBuffer->ClosePacket(2u + 2u * static_cast<unsigned int>(nNumBrokenPanes));
}
