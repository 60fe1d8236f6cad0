// The dressing rules: which textures and which of the mesh's style materials
// a skater, goalie, referee or coach shows, set on the human material table
// just before he is drawn; and the two coaches of a match.
#pragma once

class DadiTexture;
class tDrawableBiped;

class HumanHelper {
public:
    static constexpr int NUM_COACHES = 7;      // coach uniforms 0 to 6 on the disc
    static constexpr int NAME_LENGTH = 32;
    static constexpr int NUM_SPECIAL_HELMETS = 4;

    // Per side (0 home, 1 away).
    struct _CoachTexDesc {
        DadiTexture* pUniform[2];
        char szCoachName[2][NAME_LENGTH];
        char szCoachFirstName[2][NAME_LENGTH];
        char szCoachLastName[2][NAME_LENGTH];
    };
    static _CoachTexDesc CoachDetails;

    // The side is the biped's (away for a side above 0, home otherwise);
    // styles come from his player record (style 0 without one). The number
    // is not used.
    static void DrawPlayerUpdateStylesAndTextures(tDrawableBiped* biped, int);
    static void DrawGoalieUpdateTextures(tDrawableBiped* biped);
    static void DrawRefUpdateTextures(tDrawableBiped* biped);
    static void DrawCoachUpdateTextures(tDrawableBiped* biped);
    // With show the bare hands show and the gloves are hidden; without, the
    // reverse. The number is not used.
    static void DrawPlayerShowHandsNotGloves(bool show, signed char);

    // 1 or 2 for a goalie whose surname is in the special-helmet table (any
    // letter case), 0 for everybody else.
    static int GetSpecialGoalieHelmetType(tDrawableBiped* goalie);
    // The special-helmet table is roster data: entries 0 to 2 give helmet
    // type 1, entry 3 type 2. An empty surname matches nobody (the table
    // starts empty). Surnames are kept up to 16 characters, as the roster
    // holds them; other entries are ignored.
    static void SetSpecialGoalieHelmetSurname(int entry, const char* surname);

    // Picks the match's two coaches from the shared default seed and loads
    // their uniforms into the inventory "cchinv".
    static void InitializeCoachTextures();
    static void ReleaseCoachTextures();
    static void ResetCoachDetails();
    // Null, or "" for the names, for a side other than 0 or 1.
    static DadiTexture* GetCoachTexture(int side);
    static DadiTexture* GetCoachTexture(tDrawableBiped* coach);
    static const char* GetCoachName(int side);
    static const char* GetCoachName(tDrawableBiped* coach);
    static const char* GetCoachFirstName(int side);
    static const char* GetCoachFirstName(tDrawableBiped* coach);
    static const char* GetCoachLastName(int side);
    static const char* GetCoachLastName(tDrawableBiped* coach);

    // Before a match: no jersey texture for either side yet.
    static void InitializeGameElements();
};
