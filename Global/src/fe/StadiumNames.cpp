/*
 * Holds three parallel tables indexed by arena number, giving its display name, its preview
 * picture and its home-arena class, and the check that reads the last of them. One index must mean
 * the same arena in all three, so an arena is inserted, moved or removed in every table together,
 * along with NUM_STADIUMS and the special indices in the header. Including that header matters for
 * linking: const arrays are private to their source file unless an extern declaration has been
 * seen first.
 */
#include "Global/src/fe/StadiumNames.h"

// The groups cover indices 0 to 29, 30 to 35, 36 to 79 and 80 to 83. Too many names fail to
// compile, but a missing one compiles, shifts the names after it down and leaves a null pointer at
// the end.
const char* const gStadiumNames[NUM_STADIUMS] = {
    // The league clubs.
    "HARBOUR CENTRE", "NORTHFIELD GARDENS", "RIVERSIDE ARENA", "EASTGATE COLISEUM", "WESTBROOK CENTRE",
    "LAKEVIEW FORUM", "FORT PINES ARENA", "NEW BRIGHTON DOME", "GRAND VALLEY CENTRE", "RED HILL ARENA",
    "SUMMIT PLACE", "IRONWORKS ARENA", "BAYSIDE GARDENS", "CEDAR RIDGE CENTRE", "GLACIER PALACE",
    "KINGS CROSSING ARENA", "STONEBRIDGE FORUM", "MAPLE COURT", "SILVER LAKE ARENA", "OLD MILL COLISEUM",
    "CROWN CENTRE", "PRAIRIE DOME", "COASTLINE ARENA", "HIGHLAND FORUM", "UNION SQUARE GARDENS",
    "FOUNDRY CENTRE", "LIGHTHOUSE ARENA", "TIMBERLINE PLACE", "CANYON COLISEUM", "NORTHERN LIGHTS ARENA",
    // Arenas a club may choose as its home.
    "VICTORY HALL", "CAPITAL ICE PALACE", "MERIDIAN CENTRE", "HERITAGE FORUM", "BLUE LINE ARENA",
    "PIONEER GARDENS",
    // The game's other teams: old-timers, juniors, nations and all-stars.
    "LEGENDS ARENA", "CLASSIC FORUM", "JUNIOR ARENA NORTH", "JUNIOR ARENA SOUTH", "JUNIOR ARENA EAST",
    "JUNIOR ARENA WEST", "JUNIOR CENTRE ONE", "JUNIOR CENTRE TWO", "JUNIOR CENTRE THREE", "JUNIOR CENTRE FOUR",
    "JUNIOR FORUM ONE", "JUNIOR FORUM TWO", "JUNIOR FORUM THREE", "JUNIOR GARDENS ONE", "JUNIOR GARDENS TWO",
    "JUNIOR GARDENS THREE", "JUNIOR DOME", "NATIONAL ARENA ONE", "NATIONAL ARENA TWO", "NATIONAL ARENA THREE",
    "NATIONAL ARENA FOUR", "NATIONAL ARENA FIVE", "NATIONAL ARENA SIX", "NATIONAL ARENA SEVEN",
    "NATIONAL ARENA EIGHT", "NATIONAL ARENA NINE", "NATIONAL ARENA TEN", "NATIONAL ARENA ELEVEN",
    "NATIONAL ARENA TWELVE", "ALL-STAR CENTRE", "ALL-STAR FORUM", "CHAMPIONS ARENA", "EXHIBITION HALL",
    "TRAINING CENTRE", "PRACTICE RINK", "COLLEGE ARENA", "UNIVERSITY FORUM", "ACADEMY GARDENS",
    "MILITARY ARENA", "CITY ICE CENTRE", "COUNTY FORUM", "PROVINCIAL ARENA", "STATE ICE PALACE",
    "DOWNTOWN GARDENS",
    // The hockey school and the outdoor venues.
    "HOCKEY SCHOOL", "CITY PARK", "FROZEN POND", "PARKING LOT",
};

// The number in each name is the arena index in two digits, so arena 7 uses "arena_preview_07".
const char* const gStadiumPreview[NUM_STADIUMS] = {
    "arena_preview_00", "arena_preview_01", "arena_preview_02", "arena_preview_03", "arena_preview_04", "arena_preview_05",
    "arena_preview_06", "arena_preview_07", "arena_preview_08", "arena_preview_09", "arena_preview_10", "arena_preview_11",
    "arena_preview_12", "arena_preview_13", "arena_preview_14", "arena_preview_15", "arena_preview_16", "arena_preview_17",
    "arena_preview_18", "arena_preview_19", "arena_preview_20", "arena_preview_21", "arena_preview_22", "arena_preview_23",
    "arena_preview_24", "arena_preview_25", "arena_preview_26", "arena_preview_27", "arena_preview_28", "arena_preview_29",
    "arena_preview_30", "arena_preview_31", "arena_preview_32", "arena_preview_33", "arena_preview_34", "arena_preview_35",
    "arena_preview_36", "arena_preview_37", "arena_preview_38", "arena_preview_39", "arena_preview_40", "arena_preview_41",
    "arena_preview_42", "arena_preview_43", "arena_preview_44", "arena_preview_45", "arena_preview_46", "arena_preview_47",
    "arena_preview_48", "arena_preview_49", "arena_preview_50", "arena_preview_51", "arena_preview_52", "arena_preview_53",
    "arena_preview_54", "arena_preview_55", "arena_preview_56", "arena_preview_57", "arena_preview_58", "arena_preview_59",
    "arena_preview_60", "arena_preview_61", "arena_preview_62", "arena_preview_63", "arena_preview_64", "arena_preview_65",
    "arena_preview_66", "arena_preview_67", "arena_preview_68", "arena_preview_69", "arena_preview_70", "arena_preview_71",
    "arena_preview_72", "arena_preview_73", "arena_preview_74", "arena_preview_75", "arena_preview_76", "arena_preview_77",
    "arena_preview_78", "arena_preview_79", "arena_preview_80", "arena_preview_81", "arena_preview_82", "arena_preview_83",
};

// The values follow the grouping of the names: 0 to 29 hold -3, 30 to 35 hold -2 and 36 to 83 hold
// -1.
const int64_t gStadiumSelect[NUM_STADIUMS] = {
    -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3,
    -3, -3, -2, -2, -2, -2, -2, -2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// Arena 35 holds -2 and is accepted; arena 36 holds -1 and is refused, as are the hockey school
// and the outdoor venues.
bool IsStadiumChoosable(int arena)
{
    // Must come before the table is read, so that an index such as -1 or 84 gives false and no
    // read outside the array.
    if (arena < 0 || arena >= NUM_STADIUMS)
        return false;
    // Naming the two accepted values also refuses an entry left out of the table, which would be
    // 0.
    return gStadiumSelect[arena] == -2 || gStadiumSelect[arena] == -3;
}
