// Item packs read on demand into a fixed number of slots: heads, faces,
// masks and jerseys.
#pragma once

class ItemLoader {
public:
    // Opens the pack and makes its slots.
    void Init(const char* pack, long slots);

    const char* m_szPack = nullptr;
    long m_nSlots = 0;
    unsigned int DefaultHashValue = 0;
};

class JerseyLoader : public ItemLoader {
public:
    // Archive name hash: all bits set, A-Z lowered, h = h * 33 + character.
    static unsigned int GetHash(const char* name);
    // Opens the jersey archive and loads both teams' jerseys.
    void Startup();
    // The side's goalie gear for its current jersey, the jersey backs of the
    // players on the ice, and the wait until the archive is idle. Nothing is
    // streamed yet, so there is nothing to load or wait for.
    void LoadActiveGoalieJersey(int side) { (void)side; }
    void BuildActiveBacks() {}
    void WaitFiles() {}
    bool m_bStarted = false;
};

extern ItemLoader faceGeoLoader;
extern ItemLoader faceTextureLoader;
extern ItemLoader maskTextureLoader;
extern JerseyLoader jerseyLoader;
