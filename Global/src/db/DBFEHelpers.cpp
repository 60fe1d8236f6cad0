/*
 * Looks up logos and nicknames, reads player ratings for display, applies and undoes rating
 * bonuses, and fills the two game setting presets. Impact players follow a fixed cycle through the
 * home and away lists: AddImpactPlayer saves a player's ratings, BoostImpactPlayersAttributes
 * raises the live ones, UnBoostImpactPlayersAttributes writes the saved ones back, and
 * PurgeImpactPlayers drops the lists. The boost steps depend on the current front end area, so
 * both have to run while one of the impact player modes is active. Captaincy is a separate bonus,
 * added to and taken from the player record directly.
 */
#include "Global/src/db/DBFEHelpers.h"

#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBPlayers.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

#include <initializer_list>

// Null means no list is in place, which the functions here accept. They never free a list:
// PurgeImpactPlayers only clears the records and lets go of the pointers.
tFEImpactPlayer* gHomeImpactPlayerList = nullptr;
tFEImpactPlayer* gAwayImpactPlayerList = nullptr;
// In both indexes -1 means that nobody is selected; UnBoostImpactPlayersAttributes puts them back
// to that.
int randomHomeSelectedIndex = -1;
int randomAwaySelectedIndex = -1;

int32_t tPickUpAndPlaySettings::mi_settingsCount = 2;
tPickUpAndPlaySettings gPickUpAndPlaySettings;

const char* const gUnlockableHeads[NUM_UNLOCKABLE_HEADS] = {
    "crocodile", "dinosaur", "dog",   "pig",   "bat",    "demon",  "dragon",  "elephant", "lizard", "moose", "alien",
    "baby",      "cow",      "clown", "knight", "pirate", "pony",  "rat",     "shark",    "snowman", "totem", "zombie",
};

// Logo texture names and the names the commentary can say: our own league's.
const char* const gLogoNames[NUM_LOGO_NAMES + 1] = {
    "LOGO000", "LOGO001", "LOGO002", "LOGO003", "LOGO004", "LOGO005", "LOGO006", "LOGO007", "LOGO008", "LOGO009",
    "LOGO010", "LOGO011", "LOGO012", "LOGO013", "LOGO014", "LOGO015", "LOGO016", "LOGO017", "LOGO018", "LOGO019",
    "LOGO020", "LOGO021", "LOGO022", "LOGO023", "LOGO024", "LOGO025", "LOGO026", "LOGO027", "LOGO028", "LOGO029",
    "LOGO030", "LOGO031", "LOGO032", "LOGO033", "LOGO034", "LOGO035", "LOGO036", "LOGO037", "LOGO038", "LOGO039",
    "LOGO040", "LOGO041", "LOGO042", "LOGO043", "LOGO044", "LOGO045", "LOGO046", "LOGO047", "LOGO048", "LOGO049",
    "LOGO050", "LOGO051", "LOGO052", "LOGO053", "LOGO054", "LOGO055", "LOGO056", "LOGO057", "LOGO058", "LOGO059",
    "LOGO060", "LOGO061", "LOGO062", "LOGO063", "LOGO064", "LOGO065", "LOGO066", "LOGO067", "LOGO068", "LOGO069",
    "LOGO070", "LOGO071", "LOGO072", "LOGO073", "LOGO074", "LOGO075", "LOGO076", "LOGO077", "LOGO078", "LOGO079",
    "LOGO080", "LOGO081", "LOGO082", "LOGO083", "LOGO084", "LOGO085", "LOGO086", "LOGO087", "LOGO088", "LOGO089",
    "LOGO090", "LOGO091", "LOGO092", "LOGO093", "LOGO094", "LOGO095", "LOGO096", "LOGO097", "LOGO098", "LOGO099",
    "LOGO100", "LOGO101", "LOGO102", "LOGO103", "LOGO104", "LOGO105", "LOGO106", "LOGO107", "LOGO108", "LOGO109",
    "LOGO110", "LOGO111", "LOGO112", "LOGO113", "LOGO114", "LOGO115", "LOGO116", "LOGO117", "LOGO118", "LOGO119",
    "LOGO120", "LOGO121", "LOGO122", "LOGO123", "LOGO124", "LOGO125", "LOGO126", "LOGO127", "LOGO128", "LOGO129",
    "LOGO130", "LOGO131", "LOGO132", "LOGO133", "LOGO134", "LOGO135", "LOGO136", "LOGO137", "LOGO138", "LOGO139",
    "LOGO140", "LOGO141", "LOGO142", "LOGO143", "LOGO144", "LOGO145", "LOGO146", "LOGO147", "LOGO148", "LOGO149", nullptr,
};
// The ids start at 1 while the indexes start at 0, so id 3 is found at index 2. Id 0 cannot be
// given to a name, because the search takes it as the end of the table.
const tFENickName gTeamNickNames[NUM_TEAM_NICKNAMES] = {
    {1, "Toukes"}, {2, "Daiwacons"}, {3, "Zouvorks"}, {4, "Zawestorns"}, {5, "Woukokars"}, {6, "Houtarrks"},
    {7, "Harmeworcks"}, {8, "Retherts"}, {9, "Jonarnds"}, {10, "Forfaiths"}, {11, "Movorths"}, {12, "Naifujerks"},
    {13, "Zipinouns"}, {14, "Varwaipairts"}, {15, "Weeveths"}, {16, "Vahorcks"}, {17, "Hourasks"},
    {18, "Mordeens"}, {19, "Histounds"}, {20, "Vifoums"}, {21, "Touthurs"}, {22, "Roustirks"}, {23, "Tostasks"},
    {24, "Muhatoums"}, {25, "Jorpirs"}, {26, "Jafarsounds"}, {27, "Deesasss"}, {28, "Leemexs"},
    {29, "Kebrortarrks"}, {30, "Javorts"}, {31, "Turorxs"}, {32, "Deneesks"}, {33, "Heters"}, {34, "Greemarns"},
    {35, "Caitarns"}, {36, "Hegrarrixs"}, {37, "Tharcaicks"}, {38, "Jostours"}, {39, "Larnairs"}, {40, "Brunusss"},
    {41, "Jaifairesss"}, {42, "Steelaisss"}, {43, "Jorbreecks"}, {44, "Vesosks"}, {45, "Zaivousks"},
    {46, "Vimins"}, {47, "Weetors"}, {48, "Naitarthins"}, {49, "Dartous"}, {50, "Lagroths"}, {51, "Storputhous"},
    {52, "Kaifors"}, {53, "Zartartarms"}, {54, "Fijalts"}, {55, "Minorrs"}, {56, "Thaparms"}, {57, "Nethastoths"},
    {58, "Darfarns"}, {59, "Faijarrts"}, {60, "Lufartheems"}, {61, "Cuthos"}, {62, "Toudousks"}, {63, "Vozesss"},
    {64, "Hetaitulls"}, {65, "Steseells"}, {66, "Stizarsainds"}, {67, "Raivains"}, {68, "Theefands"},
    {69, "Corharrks"}, {70, "Stevuths"}, {71, "Mutous"}, {72, "Groutarcorsks"}, {73, "Pegramourks"},
    {74, "Bregrerts"}, {75, "Vudeens"}, {76, "Thougrorlls"}, {77, "Codiths"}, {78, "Mohums"}, {79, "Heeciths"},
    {80, "Brukans"}, {81, "Carlarnosks"}, {82, "Zeethoums"}, {83, "Lopos"}, {84, "Touratarks"}, {85, "Groumavous"},
    {86, "Horstukeells"}, {87, "Greebruxs"}, {88, "Thaistaths"}, {89, "Ribrainds"}, {90, "Nucosss"},
    {91, "Bregretourts"}, {92, "Sahucks"}, {93, "Vorcicks"}, {94, "Joupeeturs"}, {95, "Tacoucims"},
    {96, "Wawovans"}, {97, "Reseems"}, {98, "Brarsteeths"}, {99, "Fecarrks"}, {100, "Cenuvusss"},
    {101, "Lofeesesks"}, {102, "Hajovorlls"}, {103, "Grujorlls"}, {104, "Nanucks"}, {105, "Leeharths"},
    {106, "Feedarsss"}, {107, "Veebrusks"}, {108, "Ceegrousss"}, {109, "Vorvirs"}, {110, "Graitorcurks"},
    {111, "Roneesalls"}, {112, "Neesurs"}, {113, "Zaisairks"}, {114, "Braipourks"},
};
// The ids run in steps of three from 101, so an id must go through FindPlayerNickNameIndex before
// it can index the table: 107 is at index 2. The entry with id 0 ends the search by id.
const tFENickName gPlayerNickNames[NUM_PLAYER_NICKNAMES] = {
    {101, "Brugrairk"}, {104, "Sorvaizu"}, {107, "Grekuck"}, {110, "Stuzarx"}, {113, "Roubroum"}, {116, "Vazeert"},
    {119, "Heekarll"}, {122, "Nouputh"}, {125, "Groustunarck"}, {128, "Dimelarlt"}, {131, "Thofaifoull"},
    {134, "Stemaim"}, {137, "Porult"}, {140, "Brousour"}, {143, "Supask"}, {146, "Waitarcork"}, {149, "Stouseezu"},
    {152, "Tazeert"}, {155, "Bresarfeess"}, {158, "Stitarck"}, {161, "Fethan"}, {164, "Storkull"},
    {167, "Coudevum"}, {170, "Sustorn"}, {173, "Thufux"}, {176, "Narstarss"}, {179, "Zukass"}, {182, "Zegrozaiss"},
    {185, "Kaizaison"}, {188, "Celeelult"}, {191, "Steestult"}, {194, "Dornormosk"}, {197, "Kortoukon"},
    {200, "Zakind"}, {203, "Pevipoll"}, {206, "Kusaipeell"}, {209, "Bregrex"}, {212, "Darlouru"},
    {215, "Vanorarsk"}, {218, "Painack"}, {221, "Stoukoukeerk"}, {224, "Grovorx"}, {227, "Graijagraith"},
    {230, "Brorvastesk"}, {233, "Suzeeteell"}, {236, "Hijox"}, {239, "Faijecond"}, {242, "Stouvask"},
    {245, "Moudegrorrk"}, {248, "Douneell"}, {251, "Touforck"}, {254, "Thehuth"}, {257, "Rugrofoll"},
    {260, "Stihorss"}, {263, "Vougrocarss"}, {266, "Fadask"}, {269, "Faikuss"}, {272, "Kojorss"},
    {275, "Rarmeert"}, {278, "Brejorron"}, {281, "Pikogrart"}, {284, "Braizaill"}, {287, "Vokeetheerk"},
    {290, "Douthitheck"}, {293, "Suzuck"}, {296, "Zahorround"}, {299, "Rosouss"}, {302, "Zize"}, {305, "Sorreelt"},
    {308, "Takarll"}, {311, "Vorjaicill"}, {314, "Hicivend"}, {317, "Lutanain"}, {320, "Vormojourt"},
    {323, "Niwon"}, {326, "Cisaidiss"}, {329, "Karkairk"}, {332, "Jeethuzurt"}, {335, "Zoureem"},
    {338, "Mabrorneess"}, {341, "Jeemeeserk"}, {344, "Rourelt"}, {347, "Carkater"}, {350, "Cekarsin"},
    {353, "Jelisk"}, {356, "Movaijull"}, {359, "Jufigrarsk"}, {362, "Wujarss"}, {365, "Ralisick"},
    {368, "Poumudarn"}, {371, "Farcordum"}, {374, "Rusaiwix"}, {377, "Veestijath"}, {380, "Horpakoll"},
    {383, "Jouzarrall"}, {386, "Storkakart"}, {389, "Hecaithond"}, {392, "Wilaijeell"}, {395, "Broteerk"},
    {398, "Tusun"}, {401, "Thaijorsk"}, {404, "Stibrakarn"}, {407, "Momadart"}, {410, "Toularrt"},
    {413, "Jicuvuck"}, {416, "Narbrou"}, {419, "Fefisteth"}, {422, "Kepur"}, {425, "Grarzarth"}, {428, "Lecamuss"},
    {431, "Mailoux"}, {434, "Sarnee"}, {437, "Broustorth"}, {440, "Sorwert"}, {443, "Tabrerk"}, {446, "Ribran"},
    {449, "Keke"}, {452, "Larvoudoss"}, {455, "Dake"}, {458, "Netelux"}, {461, "Zubraigrun"}, {464, "Porceehorr"},
    {467, "Zazarlt"}, {470, "Reekarrt"}, {473, "Vorhind"}, {476, "Cohan"}, {479, "Neninorx"}, {482, "Wihosteell"},
    {485, "Veetheck"}, {488, "Resouvouck"}, {491, "Rohund"}, {494, "Sofim"}, {497, "Rorparll"},
    {500, "Thaimeefurt"}, {503, "Taifom"}, {506, "Grujir"}, {509, "Staijarx"}, {512, "Stailur"}, {515, "Meloull"},
    {518, "Huzuss"}, {521, "Dulousk"}, {524, "Brouzom"}, {527, "Fatujoun"}, {530, "Zorwou"}, {533, "Womesk"},
    {536, "Pudoustour"}, {539, "Grouneen"}, {542, "Cipaseerk"}, {545, "Grarlir"}, {548, "Caidorsk"},
    {551, "Narbraim"}, {554, "Zeelisarlt"}, {557, "Jaikuth"}, {560, "Sabrezouck"}, {563, "Wudohoum"},
    {566, "Seelill"}, {569, "Leetho"}, {572, "Roufult"}, {575, "Naistur"}, {578, "Groumeebrux"}, {581, "Haineend"},
    {584, "Rihoun"}, {587, "Waitar"}, {590, "Wabrovuth"}, {593, "Wistilt"}, {596, "Rilouthirt"}, {599, "Thuleer"},
    {602, "Cefem"}, {605, "Groustisk"}, {608, "Thaneeteess"}, {611, "Marjamaisk"}, {614, "Heerouzell"},
    {617, "Brajapem"}, {620, "Nikozix"}, {623, "Rainarm"}, {626, "Houpouth"}, {629, "Hureend"},
    {632, "Cucaileelt"}, {635, "Popull"}, {638, "Kouthoum"}, {641, "Sudan"}, {644, "Norkarm"}, {647, "Jijelack"},
    {650, "Memazeck"}, {653, "Riharr"}, {656, "Hizapand"}, {659, "Norca"}, {662, "Zorseerk"}, {665, "Sorwisk"},
    {668, "Theveelick"}, {671, "Zabre"}, {674, "Leteen"}, {677, "Wofikailt"}, {680, "Vutheesk"},
    {683, "Kabrabrorrk"}, {686, "Hujinorn"}, {689, "Rorfeemilt"}, {692, "Rizeend"}, {695, "Grorpugrart"},
    {698, "Jatorhornd"}, {701, "Sousorlt"}, {704, "Fubraith"}, {707, "Ziwahilt"}, {710, "Grarnaim"},
    {713, "Tharnouss"}, {716, "Horkousk"}, {719, "Grorbrousk"}, {722, "Thaivond"}, {725, "Cainarwoss"},
    {728, "Lemux"}, {731, "Sartokeex"}, {734, "Reevix"}, {737, "Rucorn"}, {740, "Koweert"}, {743, "Gruzesk"},
    {746, "Grapoll"}, {749, "Vakathai"}, {752, "Nejoudeth"}, {755, "Wovarsisk"}, {758, "Rostin"},
    {761, "Rathakult"}, {764, "Ketaibrock"}, {767, "Worfenaix"}, {770, "Sereesisk"}, {773, "Tafolt"},
    {776, "Movor"}, {779, "Teedoubresk"}, {782, "Ponerix"}, {785, "Kifarll"}, {788, "Tuzoustin"},
    {791, "Wupigreerk"}, {794, "Feedicack"}, {797, "Theeheth"}, {800, "Rougross"}, {803, "Suzin"},
    {806, "Tafarparll"}, {809, "Brarhiroun"}, {812, "Luwitim"}, {815, "Moje"}, {818, "Jeegriss"}, {821, "Jowuss"},
    {824, "Varzam"}, {827, "Punebroult"}, {830, "Tustiwain"}, {833, "Rorjax"}, {836, "Cedaistailt"},
    {839, "Waheneem"}, {842, "Cartass"}, {845, "Stormirk"}, {848, "Grarbradoth"}, {851, "Jorfarss"},
    {854, "Daidikurk"}, {857, "Norcuderk"}, {860, "Tarwostick"}, {863, "Sibrouzor"}, {866, "Saraind"},
    {869, "Pouwai"}, {872, "Thapartaiss"}, {875, "Braidarmex"}, {878, "Larbrotound"}, {881, "Kakorgrorth"},
    {884, "Jegrem"}, {887, "Zokurk"}, {890, "Ridajarth"}, {893, "Forthisk"}, {896, "Cihourt"},
    {899, "Grovarheert"}, {902, "Sothaisk"}, {905, "Jeenubrox"}, {908, "Larthourt"}, {911, "Braimoparx"},
    {914, "Grulukall"}, {917, "Jaifam"}, {920, "Faidarstind"}, {923, "Rilorju"}, {926, "Nutou"},
    {929, "Brouthorrk"}, {932, "Sortougrorrt"}, {935, "Seefur"}, {938, "Haisarthornd"}, {941, "Breeseehim"},
    {944, "Touwouwork"}, {947, "Porstailoun"}, {950, "Kuweeth"}, {953, "Thorzarcound"}, {956, "Rajaifack"},
    {959, "Codoux"}, {962, "Thortozeend"}, {965, "Jorparvix"}, {968, "Reharmeck"}, {971, "Parzicu"},
    {974, "Cozin"}, {977, "Rorkoun"}, {980, "Harbrund"}, {983, "Wabroll"}, {0, ""},
};

// An unknown name gives the last index instead of -1, so the result is always within gLogoNames. A
// caller therefore can't tell a miss from a match on that last place.
int FindLogoIndex(const char* name)
{
    for (int i = 0; i < NUM_LOGO_NAMES && gLogoNames[i]; ++i) {
        if (bStrCmp(gLogoNames[i], name) == 0)
            return i;
    }
    return NUM_LOGO_NAMES - 1;
}

int GetNumTeamNickNames() { return NUM_TEAM_NICKNAMES; }

namespace {

// The search stops at the count or at an entry with id 0, whichever comes first, so asking for id
// 0 gives -1. Callers have to test for -1 before they index the table.
int FindNickNameIndex(const tFENickName* table, int count, unsigned id)
{
    for (int i = 0; i < count && table[i].id != 0; ++i) {
        if (table[i].id == id)
            return i;
    }
    return -1;
}

// The rescale reads league ratings, stored 30 to 99, on 50 to 99.
bool IsLeagueScale(const tFEPlayer* p) { return p->uid < CREATED_PLAYER_UID && !IsWorldJunior(p->uid); }

// Impact players count only in the modes that offer them.
bool ImpactPlayersInUse()
{
    // Without a front end there is no area to read, and the impact player functions then act as if
    // nobody were selected.
    if (!pFEManager)
        return false;
    eFE_AREAS area = pFEManager->mFEArea;
    return area == eFE_ARCADE || area == eFE_SEASON || area == eFE_PLAYOFF;
}

// Turns a uid into the live record of the player table, so changes made through the result affect
// the player everywhere. It gives null before the player table exists.
tFEPlayer* FindPlayer(unsigned uid)
{
    cDBPlayers* players = cDBPlayers::mDBPlayersInstance;
    if (!players)
        return nullptr;
    return players->GetPlayer(static_cast<int>(players->GetPlayerIndex(static_cast<int>(uid))));
}

uint8_t Boosted(uint8_t v)
{
    // The sum is formed in an unsigned int, so it can't wrap in a byte before the cap: 85 becomes
    // 95, 93 becomes 99. Because of the cap a boost can't be undone by subtracting 10, hence the
    // ratings saved in the list.
    unsigned b = v + 10u;
    return static_cast<uint8_t>(b > 99 ? 99 : b);
}

template <class F>
void ForEachSelected(tFEImpactPlayer* list, F f)
{
    if (!list)
        return;
    int count = list->impactPlayerCount;
    // A count larger than the arrays is cut down here, so no callback gets a position past their
    // end.
    if (count > tFEImpactPlayer::MAX_IMPACT_PLAYERS)
        count = tFEImpactPlayer::MAX_IMPACT_PLAYERS;
    for (int i = 0; i < count; ++i) {
        // Entries whose flag is off keep their place in the list and are passed over. The callback
        // gets the position, since the list stores each rating in its own array.
        if (list->m_bImpactPlayerSelected[i])
            f(list, i);
    }
}

void CopyText(char* dst, int size, const char* src)
{
    // One byte is held back for the terminator, which is written in any case; a longer text is cut
    // to size - 1 characters.
    bStrNCpy(dst, src, size - 1);
    dst[size - 1] = 0;
}

}  // namespace

int FindTeamNickNameIndex(unsigned id) { return FindNickNameIndex(gTeamNickNames, NUM_TEAM_NICKNAMES, id); }

int FindPlayerNickNameIndex(unsigned id) { return FindNickNameIndex(gPlayerNickNames, NUM_PLAYER_NICKNAMES, id); }

// Unlike the search by id this one compares every entry up to the count. When two entries match,
// the first is returned.
int FindPlayerNickNameIndex(const char* name)
{
    for (int i = 0; i < NUM_PLAYER_NICKNAMES; ++i) {
        if (bStrICmp(gPlayerNickNames[i].name, name) == 0)
            return i;
    }
    return -1;
}

// Gives the rating to show, not the stored one: it is capped at 99 and, for league players, moved
// to another scale. Code that changes ratings must work on the record's own fields, as the boost
// functions do. The unnamed last argument has no effect.
unsigned GetAttribute(tFEPlayer* p, eFE_PLAYER_ATTRIBUTES attribute, unsigned)
{
    unsigned v;
    switch (attribute) {
    case eFE_SPEED: v = p->speed[0]; break;
    case eFE_PASSING: v = p->passing[0]; break;
    case eFE_CHECKING: v = p->checking[0]; break;
    case eFE_AGGRESSION: v = p->aggressive[0]; break;
    case eFE_SHOOTING: v = p->shooting[0]; break;
    case eFE_OVERALL: v = p->overall; break;
    default: v = 0; break;
    }
    // Captaincy adds 5 without a limit, so a stored rating can exceed 99. The cap has to come
    // before the rescale, which would otherwise carry the excess along.
    if (v > 99)
        v = 99;
    // Created players and the World Junior uids keep their stored value.
    if (!IsLeagueScale(p))
        return v;
    // A stored 30 becomes 50, 65 becomes 75, and 99 gives 99.28, cut to 99. Even a stored 0 gives
    // 28.57, so the conversion to unsigned never meets a negative number.
    float scaled = 50.0f + 50.0f * (static_cast<float>(v) - 30.0f) / 70.0f;
    return static_cast<unsigned>(scaled);
}

bool IsTKBPlayer(unsigned uid)
{
    // Both ends of each range belong to it: 3435 passes and 3436 does not. No uid passes both this
    // test and IsWorldJunior, whose lowest uid is 2100.
    return uid < 2100 || (uid >= 3232 && uid <= 3330) || (uid >= 3430 && uid <= 3435) || uid == 3456 ||
           (uid >= 3589 && uid <= 3696);
}

bool IsWorldJunior(unsigned uid)
{
    struct tRange {
        uint16_t first, last;
    };
    // First and last are both included, and a single uid is written as a range of one. The gaps
    // matter: 2110 and 2112 are listed, 2111 is not. A uid added here also loses the league
    // rescale in GetAttribute.
    static const tRange kJuniors[] = {
        {2100, 2110}, {2112, 2113}, {2115, 2119}, {2121, 2124}, {2128, 2131}, {2136, 2136}, {2138, 2138},
        {2141, 2145}, {2147, 2148}, {2150, 2150}, {2152, 2153}, {2155, 2160}, {2166, 2166}, {2171, 2173},
        {2175, 2178}, {2190, 2190}, {2194, 2196}, {2201, 2201}, {2232, 2232}, {2260, 2260}, {2270, 2270},
        {2279, 2279}, {2311, 2311}, {2321, 2321}, {2339, 2339}, {2347, 2347}, {2350, 2350}, {2353, 2353},
        {2355, 2357}, {2361, 2361}, {3489, 3489}, {3788, 3789}, {3793, 3793}, {3801, 3803}, {3817, 3817},
        {3825, 3825}, {3829, 3829}, {3831, 3831}, {3839, 3839}, {3843, 3844}, {3849, 3851},
    };
    for (const tRange& r : kJuniors) {
        if (uid >= r.first && uid <= r.last)
            return true;
    }
    return false;
}

// Both values of each of the five ratings rise by 5, while balance and stamina stay as they are.
// There is no cap and no mark that the bonus was given, so each call adds another 5 and needs its
// own StripCaptaincy.
void tFEPlayer::AssignCaptaincy()
{
    // The list holds pointers to the member arrays, so the loop writes into the player himself.
    for (uint8_t* rating : {speed, passing, checking, shooting, aggressive}) {
        rating[0] = static_cast<uint8_t>(rating[0] + 5);
        rating[1] = static_cast<uint8_t>(rating[1] + 5);
    }
    // Overall moves by the same 5 instead of being recalculated, which lets StripCaptaincy undo it
    // exactly.
    overall = static_cast<uint8_t>(overall + 5);
}

// The exact reverse of AssignCaptaincy, and possible because that one does not cap: 97 goes to 102
// and comes back as 97. Capping there at 99 would bring the player back as 94.
void tFEPlayer::StripCaptaincy()
{
    for (uint8_t* rating : {speed, passing, checking, shooting, aggressive}) {
        rating[0] = static_cast<uint8_t>(rating[0] - 5);
        rating[1] = static_cast<uint8_t>(rating[1] - 5);
    }
    overall = static_cast<uint8_t>(overall - 5);
}

float tPlayerGameStats::gaa() const
{
    // A goalie who has not played would divide by zero; he gets an average of 0. Time on ice is
    // kept in games, so 3 goals in half a game give 6.0.
    if (timeOnIce == 0.0f)
        return 0.0f;
    return static_cast<float>(u.g.goalsAgainst) / timeOnIce;
}

// Converts the stored share of a game into seconds using the settings of the current game. The
// same stored value therefore gives another result once the clock type or period length changes,
// and 0 when no game or settings exist.
float tPlayerGameStats::calcTimeOnIce() const
{
    if (timeOnIce == 0.0f)
        return 0.0f;
    cDBGame* game = cDBGame::mDBGameInstance;
    if (!game || !game->mGameSettings)
        return 0.0f;
    const tGameSettings* s = game->mGameSettings;
    // Clock type 1 counts a full hour whatever the period length. Otherwise it is three periods of
    // periodLength minutes: a length of 3 makes 540 seconds, so half a game is 270.
    float length = s->clockType == 1 ? 3600.0f : 3.0f * 60.0f * static_cast<float>(s->periodLength);
    return timeOnIce * length;
}

// Zeroes the whole record, the count and selection flags included. This only works while the
// struct holds plain data; a member with a constructor or virtual functions would be destroyed by
// it.
void tFEImpactPlayer::ResetTeamImpactPlayers() { bMemSet(this, 0, sizeof(tFEImpactPlayer)); }

// Copies the ratings as they are now, and UnBoostImpactPlayersAttributes later restores exactly
// these. A player must therefore be added before he is boosted, or the raised ratings become his
// normal ones. A full list ignores the call, and a player already listed is not detected.
void tFEImpactPlayer::AddImpactPlayer(const tFEPlayer* p)
{
    if (impactPlayerCount >= MAX_IMPACT_PLAYERS)
        return;
    int n = impactPlayerCount;
    uid[n] = p->uid;
    overall[n] = p->overall;
    aggressive[n] = p->aggressive[0];
    balance[n] = p->balance[0];
    checking[n] = p->checking[0];
    passing[n] = p->passing[0];
    shooting[n] = p->shooting[0];
    speed[n] = p->speed[0];
    stamina[n] = p->stamina[0];
    CopyText(initial[n], sizeof initial[n], p->initial);
    CopyText(lastName[n], sizeof lastName[n], p->lastName);
    // A new entry counts as selected at once, so the next boost includes him unless the flag is
    // cleared.
    m_bImpactPlayerSelected[n] = 1;
    // The count goes up after the entry is filled, because n is the first free position.
    impactPlayerCount = static_cast<uint8_t>(n + 1);
}

// This discards the saved ratings along with the lists, so any boost has to be undone first.
// Afterwards the boost functions find no list and change nothing.
void PurgeImpactPlayers()
{
    if (gHomeImpactPlayerList)
        gHomeImpactPlayerList->ResetTeamImpactPlayers();
    if (gAwayImpactPlayerList)
        gAwayImpactPlayerList->ResetTeamImpactPlayers();
    gHomeImpactPlayerList = nullptr;
    gAwayImpactPlayerList = nullptr;
}

// Raises the live records in the player table, and only the first value of each rating. Nothing
// records that a boost is active: a second call without an undo takes a 70 to 80 and then to 90.
void BoostImpactPlayersAttributes()
{
    if (!ImpactPlayersInUse())
        return;
    auto boost = [](tFEImpactPlayer* list, int i) {
        tFEPlayer* p = FindPlayer(list->uid[i]);
        if (!p)
            return;
        p->speed[0] = Boosted(p->speed[0]);
        p->passing[0] = Boosted(p->passing[0]);
        p->shooting[0] = Boosted(p->shooting[0]);
        p->checking[0] = Boosted(p->checking[0]);
        p->aggressive[0] = Boosted(p->aggressive[0]);
        // The overall is recalculated last, when all five ratings have their new values.
        cDBPlayers::CalcOverall(p);
    };
    ForEachSelected(gHomeImpactPlayerList, boost);
    ForEachSelected(gAwayImpactPlayerList, boost);
}

// Writes the saved ratings back instead of subtracting, since the cap at 99 loses the original
// value. The selection flags and the area must be as they were at the boost: a player deselected
// in between is skipped and keeps his raised ratings. Other changes made to these ratings since
// AddImpactPlayer are overwritten too.
void UnBoostImpactPlayersAttributes()
{
    if (ImpactPlayersInUse()) {
        auto restore = [](tFEImpactPlayer* list, int i) {
            tFEPlayer* p = FindPlayer(list->uid[i]);
            if (!p)
                return;
            p->speed[0] = list->speed[i];
            p->passing[0] = list->passing[i];
            p->shooting[0] = list->shooting[i];
            p->checking[0] = list->checking[i];
            p->aggressive[0] = list->aggressive[i];
            // The overall saved in the list is not used; it is worked out again from the restored
            // ratings. Balance and stamina need no restoring because the boost leaves them alone.
            cDBPlayers::CalcOverall(p);
        };
        ForEachSelected(gHomeImpactPlayerList, restore);
        ForEachSelected(gAwayImpactPlayerList, restore);
    }
    // Done outside the mode check, so the random selections are forgotten in every area.
    randomHomeSelectedIndex = -1;
    randomAwaySelectedIndex = -1;
}

// True only for a selected entry of either list, and only in the arcade, season and playoff areas.
// Elsewhere the answer is false even if the player is still listed.
bool IsFEImpactPlayer(unsigned short uid)
{
    if (!ImpactPlayersInUse())
        return false;
    bool found = false;
    // The helper can't stop early, so found is kept once set; a later entry must not turn it back
    // to false.
    auto match = [&](tFEImpactPlayer* list, int i) { found = found || list->uid[i] == uid; };
    ForEachSelected(gHomeImpactPlayerList, match);
    ForEachSelected(gAwayImpactPlayerList, match);
    return found;
}

namespace {

// The match length is not touched from inside a match, nor before the front
// end exists.
void SetPresetPeriodLength(tGameSettings* s)
{
    // The context is a set of flags, so the in-game bit is tested by itself. When the function
    // returns here, the settings keep the period length they had.
    if (!pFEManager || (pFEManager->mContext & eFE_IN_GAME))
        return;
    s->periodLength = 3;
}

}  // namespace

// Overwrites the settings in place, so a user's own choices in these fields are lost unless the
// caller saved them. The period length is the exception: it stays as it was during a match.
void SetSimulationSettings(tGameSettings* s)
{
    s->camera = 2;
    s->cameraZoom = 1;
    s->autoReplay = 1;
    s->showScoreOverlay = 1;
    s->showTurboMeters = 1;
    s->indicator = 1;
    s->showShotSpeed = 1;
    s->showHotSpot = 0;
    s->speed = 3;
    s->skillLevel = 0;
    s->penalties = 1;
    s->refereeType = 2;
    s->ruleSet = 5;
    s->offsides = 1;
    s->icing = 1;
    s->twoLinesPass = 1;
    s->lineChangeHome = 1;
    s->lineChangeAway = 1;
    s->shotAimingHome = 0;
    s->shotAimingAway = 0;
    s->fatigue = 1;
    s->fighting = 1;
    // With this clock type calcTimeOnIce counts a game as 3600 seconds and does not look at the
    // period length set below.
    s->clockType = 1;
    SetPresetPeriodLength(s);
    // A reference, so the values land in the caller's settings; a copy would be dropped at the end
    // of the function.
    tAdvancedSettings& a = s->advanced;
    a.onFireEffect = 0;
    a.puckOutOfPlay = 1;
    a.bulldozerPuck = 0;
    a.afterWhistleTime = 2.0f;
    a.passInterceptions = 0.7f;
    a.turboSpeed = 1.0f;
    a.passAccuracy = 0.1f;
    a.puckCollisions = 1.75f;
    a.puckRetention = 0.5f;
    a.shotAccuracy = 3.0f;
    a.hittingPower = 1.0f;
    a.g_fatigue = 1.0f;
    a.g_fatigueBonusTime = 0.0f;
    a.g_fatigueBonusShots = 2.0f;
    a.g_fatigueBonusAttribute = 2.0f;
    a.g_fatigueBonusOneTimer = 3.0f;
    a.openShotBonus = 1.2f;
    a.g_rebounds = 1.0f;
    a.fightingDifficulty = 3;
}

// The counterpart of SetSimulationSettings, with penalties, offsides, icing and fatigue off.
// Fields that are not written here keep their earlier value: fightingDifficulty is one, so after
// the simulation preset it is still 3.
void SetArcadeSettings(tGameSettings* s)
{
    s->camera = 2;
    s->cameraZoom = 2;
    s->autoReplay = 1;
    s->showScoreOverlay = 1;
    s->showTurboMeters = 1;
    s->indicator = 1;
    s->showShotSpeed = 1;
    s->showHotSpot = 0;
    s->speed = 16;
    s->skillLevel = 0;
    s->penalties = 0;
    s->refereeType = 0;
    s->ruleSet = 0;
    s->offsides = 0;
    s->icing = 0;
    s->twoLinesPass = 0;
    s->lineChangeHome = 0;
    s->lineChangeAway = 0;
    s->shotAimingHome = 1;
    s->shotAimingAway = 1;
    s->fatigue = 0;
    s->fighting = 1;
    // Any clock type but 1 makes calcTimeOnIce use the period length, so the 3 set by the next
    // call makes a game of 540 seconds.
    s->clockType = 0;
    SetPresetPeriodLength(s);
    tAdvancedSettings& a = s->advanced;
    a.onFireEffect = 1;
    a.puckOutOfPlay = 0;
    a.bulldozerPuck = 0;
    a.afterWhistleTime = 4.0f;
    a.passInterceptions = 0.0f;
    a.turboSpeed = 1.0f;
    a.passAccuracy = 1.0f;
    a.puckCollisions = 1.0f;
    a.puckRetention = 1.0f;
    a.shotAccuracy = 5.0f;
    a.hittingPower = 1.0f;
    a.g_fatigue = 1.0f;
    a.g_fatigueBonusTime = 1.0f;
    a.g_fatigueBonusShots = 1.5f;
    a.g_fatigueBonusAttribute = 0.0f;
    a.g_fatigueBonusOneTimer = 1.2f;
    a.openShotBonus = 1.0f;
    a.g_rebounds = 1.5f;
}
