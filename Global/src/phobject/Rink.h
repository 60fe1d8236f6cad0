// The rink, in metres: x across, y along, z up, centre ice at the origin.
// The home side attacks towards +y. Everything that places, steers, judges,
// films or draws by the rink's lines and boards takes them from here, so
// that the boards the puck bounces off are the ones the ice is painted to.
#pragma once

// The side boards and the end boards.
constexpr float RINK_HALF_WIDTH = 11.658f;
constexpr float RINK_HALF_LENGTH = 27.432f;
// The corners are arcs about (±X, ±Y). The straight boards meet them
// tangentially: 11.658 - 3.973 = 27.432 - 19.747 = 7.685.
constexpr float RINK_CORNER_CENTRE_X = 3.973f;
constexpr float RINK_CORNER_CENTRE_Y = 19.747f;
constexpr float RINK_CORNER_RADIUS = 7.685f;

// The lines across the ice, at ±y.
constexpr float RINK_BLUE_LINE_Y = 7.37f;
constexpr float RINK_GOAL_LINE_Y = 23.831f;
