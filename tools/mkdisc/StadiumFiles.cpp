// The arenas of the test disc: one rink, generated round the rink's own
// outline (straight boards joined by corner arcs), in five dressings. The
// strips are ordered as the subset discovery reads them: solid, reflected,
// roof, transparent, glass, ice, transparent roof, each opened by its flag.
//
// Every strip is kept small enough that the fast arena program, which drops
// a triangle reaching past the clip cube, loses little near the camera, and
// the arena is cut into sections round the rink so that the camera cubes
// can remove or see through whole strips on the camera's side.
#include "tools/mkdisc/StadiumFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// How one of the five arenas is dressed.
struct ArenaStyle {
    const char* name;
    bool indoor;          // stands and a ceiling; else snow, light poles and trees
    bool glass;
    bool ice;             // false: a sport-court floor takes the ice's place
    float boardHeight;
    const char* boardMaterial;
    const char* sideBoardMaterial;    // the long sides' boards
    // Indoor: the stands' profile from the concourse's edge, and the ceiling.
    bool upperBowl;
    float ceilingZ;
};

const ArenaStyle kStyles[5] = {
    {"rink", true, true, true, 1.07f, "boards", "boardads", true, 24.0f},
    {"school", true, true, true, 1.07f, "boards", "boards", false, 13.0f},
    {"park", false, false, true, 1.0f, "woodboards", "woodboards", false, 0.0f},
    {"pond", false, false, true, 0.6f, "snowbank", "snowbank", false, 0.0f},
    {"roller", true, true, false, 1.07f, "boards", "boardads", false, 13.0f},
};

const ArenaStyle* StyleOf(const std::string& name)
{
    for (const ArenaStyle& s : kStyles)
        if (name == s.name)
            return &s;
    return nullptr;
}

// A point of the rink's outline with its outward normal and the distance
// along the outline from the first point.
struct Post {
    float x, y, nx, ny, along;
};

// The outline in ten sections, counter-clockwise from the middle of the +x
// boards: each straight side in two halves, the four corners, the two ends.
// The points are the glass posts: panes of at most 1.2 m, so that a pane
// seen from the rink's centre spans less than the pane-picking angle, and a
// post sits on both axes.
std::vector<std::vector<Post>> RinkOutline()
{
    std::vector<std::vector<Post>> sections;
    float along = 0.0f;
    auto straight = [&](float x0, float y0, float x1, float y1, float nx, float ny, int panes) {
        std::vector<Post> s;
        for (int i = 0; i <= panes; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(panes);
            s.push_back({x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, nx, ny, 0.0f});
        }
        sections.push_back(s);
    };
    auto corner = [&](float cx, float cy, float a0) {
        std::vector<Post> s;
        const int panes = 11;
        for (int i = 0; i <= panes; ++i) {
            const float a = (a0 + 90.0f * static_cast<float>(i) / panes) * kPi / 180.0f;
            s.push_back({cx + RINK_CORNER_RADIUS * std::cos(a), cy + RINK_CORNER_RADIUS * std::sin(a), std::cos(a),
                         std::sin(a), 0.0f});
        }
        sections.push_back(s);
    };
    const float W = RINK_HALF_WIDTH, L = RINK_HALF_LENGTH, cx = RINK_CORNER_CENTRE_X, cy = RINK_CORNER_CENTRE_Y;
    straight(W, 0.0f, W, cy, 1, 0, 17);
    corner(cx, cy, 0.0f);
    straight(cx, L, -cx, L, 0, 1, 8);
    corner(-cx, cy, 90.0f);
    straight(-W, cy, -W, 0.0f, -1, 0, 17);
    straight(-W, 0.0f, -W, -cy, -1, 0, 17);
    corner(-cx, -cy, 180.0f);
    straight(-cx, -L, cx, -L, 0, -1, 8);
    corner(cx, -cy, 270.0f);
    straight(W, -cy, W, 0.0f, 1, 0, 17);
    // The exact end points, and the distance along.
    for (size_t k = 0; k < sections.size(); ++k) {
        std::vector<Post>& s = sections[k];
        for (size_t i = 0; i < s.size(); ++i) {
            if (std::fabs(s[i].x) < 1e-4f)
                s[i].x = 0.0f;
            if (std::fabs(s[i].y) < 1e-4f)
                s[i].y = 0.0f;
            if (i > 0)
                along += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
            s[i].along = along;
        }
    }
    return sections;
}

bool IsSide(size_t section) { return section == 0 || section == 4 || section == 5 || section == 9; }
bool IsEnd(size_t section) { return !IsSide(section); }   // the corners and the ends

StripVertex At(const Post& p, float offset, float z, float s, float t, uint8_t shade = 128)
{
    StripVertex v;
    v.x = p.x + p.nx * offset;
    v.y = p.y + p.ny * offset;
    v.z = z;
    v.s = s;
    v.t = t;
    v.r = v.g = v.b = shade;
    return v;
}

// A band between two offsets and heights along posts, as one sub-strip:
// lower edge first at every post.
void AppendBand(std::vector<StripVertex>& strip, const std::vector<Post>& posts, float d0, float z0, float d1,
                float z1, float sScale, float t0, float t1, uint8_t shade)
{
    for (size_t i = 0; i < posts.size(); ++i) {
        StripVertex low = At(posts[i], d0, z0, posts[i].along * sScale, t0, shade);
        StripVertex high = At(posts[i], d1, z1, posts[i].along * sScale, t1, shade);
        low.restart = high.restart = (i == 0);
        strip.push_back(high);
        strip.push_back(low);
    }
}

// Every k-th post of a section and always its last.
std::vector<Post> Thin(const std::vector<Post>& posts, int k)
{
    std::vector<Post> out;
    for (size_t i = 0; i < posts.size(); i += static_cast<size_t>(k))
        out.push_back(posts[i]);
    if ((posts.size() - 1) % static_cast<size_t>(k) != 0)
        out.push_back(posts.back());
    return out;
}

StripVertex V(float x, float y, float z, float s, float t, uint8_t shade = 128)
{
    StripVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.s = s;
    v.t = t;
    v.r = v.g = v.b = shade;
    return v;
}

// An axis-aligned box without its bottom, five quads of one strip; each
// face shows its texture once.
void AppendBox(std::vector<StripVertex>& strip, float x0, float y0, float z0, float x1, float y1, float z1,
               uint8_t shade = 128)
{
    auto face = [&](float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
                    float dx, float dy, float dz, uint8_t faceShade) {
        AppendQuadStrip(strip, V(ax, ay, az, 0, 1, faceShade), V(bx, by, bz, 1, 1, faceShade),
                        V(cx, cy, cz, 0, 0, faceShade), V(dx, dy, dz, 1, 0, faceShade));
    };
    const uint8_t dim = static_cast<uint8_t>(shade * 3 / 4);
    face(x0, y0, z0, x1, y0, z0, x0, y0, z1, x1, y0, z1, dim);       // -y
    face(x1, y1, z0, x0, y1, z0, x1, y1, z1, x0, y1, z1, dim);       // +y
    face(x0, y1, z0, x0, y0, z0, x0, y1, z1, x0, y0, z1, shade);     // -x
    face(x1, y0, z0, x1, y1, z0, x1, y0, z1, x1, y1, z1, shade);     // +x
    face(x0, y0, z1, x1, y0, z1, x0, y1, z1, x1, y1, z1, shade);     // top
}

// The sections where the boards carry the advertising panels.
const char* BoardMaterial(const ArenaStyle& style, size_t section)
{
    return IsSide(section) ? style.sideBoardMaterial : style.boardMaterial;
}

constexpr float kBoardThickness = 0.15f;
constexpr float kBoardPanel = 2.4f;      // one texture width of boards along the outline
constexpr float kGlassHeight = 1.5f;
constexpr float kGlassSetBack = 0.05f;   // the panes stand on the boards' top
constexpr float kStandsStart = 3.342f;   // the concourse: benches, penalty boxes, the coaches
constexpr float kNetTop = 7.0f;          // the netting above the ends' glass

// The boards of one section: inner face, top, outer face.
void Boards(StripFileWriter& file, const ArenaStyle& style, const std::vector<Post>& posts, size_t section)
{
    std::vector<StripVertex> strip;
    const float h = style.boardHeight, s = 1.0f / kBoardPanel;
    const std::vector<Post> columns = Thin(posts, 2);
    AppendBand(strip, columns, 0.0f, 0.0f, 0.0f, h, s, 1.0f, 0.0f, 128);
    AppendBand(strip, columns, 0.0f, h, kBoardThickness, h, s, 0.02f, 0.02f, 120);
    AppendBand(strip, columns, kBoardThickness, 0.0f, kBoardThickness, h, s, 1.0f, 0.0f, 96);
    file.Strip(BoardMaterial(style, section), 0, strip);
}

// The boards' inner faces seen in the ice: the same faces mirrored under z = 0.
void ReflectedBoards(StripFileWriter& file, const ArenaStyle& style, const std::vector<Post>& posts,
                     size_t section, bool first)
{
    std::vector<StripVertex> strip;
    AppendBand(strip, Thin(posts, 2), 0.0f, 0.0f, 0.0f, -style.boardHeight, 1.0f / kBoardPanel, 1.0f, 0.0f, 100);
    file.Strip(BoardMaterial(style, section), first ? STRIP_FLAG_REFLECTED : 0, strip);
}

// The stands: (offset, height) points from the concourse's edge to the
// ceiling, each band drawn with its material.
struct ProfileBand {
    float d0, z0, d1, z1;
    const char* material;
    float t1;   // texture repeats across the band (seat rows)
};

std::vector<ProfileBand> StandsProfile(const ArenaStyle& style)
{
    const float d = kStandsStart;
    if (style.upperBowl)
        return {{d, 0.0f, d, 1.2f, "wall", 1.0f},
                {d, 1.2f, d + 6.0f, 4.8f, "seats", 8.0f},
                {d + 6.0f, 4.8f, d + 12.0f, 8.4f, "seats", 8.0f},
                {d + 12.0f, 8.4f, d + 12.0f, 9.4f, "anim12_01", 1.0f},
                {d + 12.0f, 9.4f, d + 13.0f, 9.4f, "wall", 1.0f},
                {d + 13.0f, 9.4f, d + 19.0f, 13.2f, "seats", 8.0f},
                {d + 19.0f, 13.2f, d + 25.0f, 17.0f, "seats", 8.0f},
                {d + 25.0f, 17.0f, d + 25.0f, style.ceilingZ, "wall", 4.0f}};
    return {{d, 0.0f, d, 1.2f, "wall", 1.0f},
            {d, 1.2f, d + 5.0f, 4.2f, "seats", 7.0f},
            {d + 5.0f, 4.2f, d + 10.0f, 7.2f, "seats", 7.0f},
            {d + 10.0f, 7.2f, d + 10.0f, 8.0f, "anim12_01", 1.0f},
            {d + 10.0f, 8.0f, d + 10.0f, style.ceilingZ, "wall", 3.0f}};
}

float StandsDepth(const ArenaStyle& style) { return StandsProfile(style).back().d1; }

// Columns of the stands and the floor: about 4.6 m along the sides, the
// corners' arcs in six chords.
int Spacing(size_t section) { return IsSide(section) ? 4 : 2; }

// One section of the stands: a strip per material, each band a sub-strip,
// so that every strip reaches down to the concourse and only the camera's
// removal box (never the height rule) takes it away.
void Stands(StripFileWriter& file, const ArenaStyle& style, const std::vector<Post>& posts, size_t section)
{
    const std::vector<Post> columns = Thin(posts, Spacing(section));
    const std::vector<ProfileBand> profile = StandsProfile(style);
    std::vector<std::string> order;
    for (const ProfileBand& b : profile)
        if (std::find(order.begin(), order.end(), b.material) == order.end())
            order.push_back(b.material);
    for (const std::string& material : order) {
        std::vector<StripVertex> strip;
        for (const ProfileBand& b : profile) {
            if (material != b.material)
                continue;
            const bool seats = material == "seats";
            const uint8_t shade = seats ? 112 : 104;
            const float sScale = material.compare(0, 4, "anim") == 0 ? 1.0f / 8.0f : 1.0f / 4.0f;
            AppendBand(strip, columns, b.d0, b.z0, b.d1, b.z1, sScale, 0.0f, b.t1, shade);
        }
        file.Strip(material, 0, strip);
    }
}

// The floor between the boards and the stands (indoor), or the snow round
// an outdoor rink out to the tree line, in rings no wider than 14 m.
void Floor(StripFileWriter& file, const ArenaStyle& style, const std::vector<Post>& posts, size_t section)
{
    std::vector<StripVertex> strip;
    const std::vector<Post> columns = Thin(posts, Spacing(section));
    std::vector<float> rings = {kBoardThickness, kStandsStart};
    if (!style.indoor)
        rings = {kBoardThickness, 3.0f, 8.0f, 16.0f, 30.0f, 44.0f, 58.0f};
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        AppendBand(strip, columns, rings[r], 0.0f, rings[r + 1], 0.0f, 0.25f, rings[r] / 4.0f, rings[r + 1] / 4.0f,
                   112);
    file.Strip(style.indoor ? "concourse" : "snow", 0, strip);
}

// The far tree line round an outdoor rink.
void Skyline(StripFileWriter& file, const std::vector<Post>& posts, size_t section)
{
    // In two bands, and the corners' long arcs in more chords, so that no
    // triangle is larger than the stands' own.
    std::vector<StripVertex> strip;
    const std::vector<Post> columns = Thin(posts, IsSide(section) ? Spacing(section) : 1);
    AppendBand(strip, columns, 58.0f, 0.0f, 58.0f, 15.0f, 1.0f / 24.0f, 1.0f, 0.5f, 128);
    AppendBand(strip, columns, 58.0f, 15.0f, 58.0f, 30.0f, 1.0f / 24.0f, 0.5f, 0.0f, 128);
    file.Strip("skyline", 0, strip);
}

// The benches behind the boards on the +x side (the bench figures sit on
// them at z 0.45) and the penalty boxes' benches on the -x side.
void Benches(StripFileWriter& file)
{
    std::vector<StripVertex> strip;
    AppendBox(strip, 12.45f, -8.6f, 0.0f, 12.85f, -0.35f, 0.45f, 112);
    AppendBox(strip, 12.45f, 0.35f, 0.0f, 12.85f, 8.6f, 0.45f, 112);
    AppendBox(strip, -13.7f, 1.2f, 0.0f, -13.2f, 4.2f, 0.45f, 112);
    AppendBox(strip, -13.7f, -4.2f, 0.0f, -13.2f, -1.2f, 0.45f, 112);
    file.Strip("bench", 0, strip);
}

// The ceiling (indoor) in columns of about 10 m, with the centre-hung
// scoreboard; outdoors the lamp heads of four light poles.
void Roof(StripFileWriter& file, const ArenaStyle& style)
{
    if (style.indoor) {
        const float X = RINK_HALF_WIDTH + StandsDepth(style) + 1.0f, Y = RINK_HALF_LENGTH + StandsDepth(style) + 1.0f;
        const int nx = static_cast<int>(std::ceil(2.0f * X / 10.0f)), ny = static_cast<int>(std::ceil(2.0f * Y / 10.0f));
        for (int c = 0; c < nx; ++c) {
            std::vector<StripVertex> strip;
            const float x0 = -X + 2.0f * X * c / nx, x1 = -X + 2.0f * X * (c + 1) / nx;
            for (int r = 0; r <= ny; ++r) {
                const float y = -Y + 2.0f * Y * r / ny;
                strip.push_back(V(x0, y, style.ceilingZ, x0 / 8.0f, y / 8.0f, 72));
                strip.push_back(V(x1, y, style.ceilingZ, x1 / 8.0f, y / 8.0f, 72));
                strip[strip.size() - 2].restart = strip.back().restart = (r == 0);
            }
            file.Strip("roof", c == 0 ? STRIP_FLAG_ROOF : 0, strip);
        }
        std::vector<StripVertex> board;
        const float top = style.ceilingZ - (style.upperBowl ? 6.0f : 3.5f);
        const float bottom = top - (style.upperBowl ? 3.0f : 2.0f);
        const float hx = style.upperBowl ? 2.5f : 1.5f, hy = style.upperBowl ? 3.5f : 2.0f;
        AppendBox(board, -hx, -hy, bottom, hx, hy, top, 128);
        // The underside, facing down.
        AppendQuadStrip(board, V(-hx, -hy, bottom, 0, 0, 60), V(hx, -hy, bottom, 1, 0, 60), V(-hx, hy, bottom, 0, 1, 60),
                        V(hx, hy, bottom, 1, 1, 60));
        file.Strip("scoreboard", 0, board);
        return;
    }
    std::vector<StripVertex> lamps;
    for (int i = 0; i < 4; ++i) {
        const float x = (i & 1) ? 17.0f : -17.0f, y = (i & 2) ? 22.0f : -22.0f;
        const float toward = x > 0 ? -0.6f : 0.6f;
        AppendBox(lamps, std::min(x, x + 2 * toward), y - 0.6f, 12.0f, std::max(x, x + 2 * toward), y + 0.6f, 12.6f, 128);
    }
    file.Strip("lamp", STRIP_FLAG_ROOF, lamps);
}

// Outdoor light poles, from the snow to the lamps.
void Poles(StripFileWriter& file)
{
    std::vector<StripVertex> strip;
    for (int i = 0; i < 4; ++i) {
        const float x = (i & 1) ? 17.0f : -17.0f, y = (i & 2) ? 22.0f : -22.0f;
        AppendBox(strip, x - 0.15f, y - 0.15f, 0.0f, x + 0.15f, y + 0.15f, 12.0f, 110);
    }
    file.Strip("pole", 0, strip);
}

// The netting above the ends' glass (indoor), or the fence round an outdoor
// rink: cut-out textures, so transparent.
void Transparent(StripFileWriter& file, const ArenaStyle& style, const std::vector<std::vector<Post>>& outline)
{
    bool first = true;
    for (size_t k = 0; k < outline.size(); ++k) {
        std::vector<StripVertex> strip;
        if (style.indoor) {
            if (!IsEnd(k))
                continue;
            const float bottom = style.boardHeight + kGlassHeight;
            AppendBand(strip, outline[k], kGlassSetBack, bottom, kGlassSetBack, kNetTop, 1.0f, kNetTop - bottom, 0.0f,
                       128);
            file.Strip("safetynet", first ? STRIP_FLAG_TRANSPARENT : 0, strip);
        } else {
            AppendBand(strip, Thin(outline[k], Spacing(k)), 3.0f, 0.0f, 3.0f, 2.4f, 1.0f / 2.4f, 1.0f, 0.0f, 128);
            file.Strip("fence", first ? STRIP_FLAG_TRANSPARENT : 0, strip);
        }
        first = false;
    }
}

// The glass: one pane between every two posts (none in front of the players'
// benches), each pane its own sub-strip of two triangles whose vertical
// edges are the posts; and the same ring mirrored under the ice, where the
// panes' reflections are found.
void Glass(StripFileWriter& file, const ArenaStyle& style, const std::vector<std::vector<Post>>& outline)
{
    const float bottom = style.boardHeight, top = style.boardHeight + kGlassHeight;
    for (int mirror = 0; mirror < 2; ++mirror) {
        const float sign = mirror ? -1.0f : 1.0f;
        const uint8_t shade = mirror ? 96 : 128;
        for (size_t k = 0; k < outline.size(); ++k) {
            std::vector<StripVertex> strip;
            const std::vector<Post>& posts = outline[k];
            for (size_t i = 0; i + 1 < posts.size(); ++i) {
                const Post &a = posts[i], &b = posts[i + 1];
                const bool bench = (k == 0 || k == 9) && std::fabs(a.y) < 9.3f && std::fabs(b.y) < 9.3f;
                if (bench)
                    continue;
                AppendQuadStrip(strip, At(a, kGlassSetBack, sign * bottom, 0, 1, shade),
                                At(b, kGlassSetBack, sign * bottom, 1, 1, shade),
                                At(a, kGlassSetBack, sign * top, 0, 0, shade), At(b, kGlassSetBack, sign * top, 1, 0, shade));
            }
            file.Strip("Glass", STRIP_FLAG_GLASS, strip);
        }
    }
}

// A point of the ice grid pulled onto the corner arcs when it lies outside.
void ClampToRink(float& x, float& y)
{
    const float cx = x < 0 ? -RINK_CORNER_CENTRE_X : RINK_CORNER_CENTRE_X, cy = y < 0 ? -RINK_CORNER_CENTRE_Y : RINK_CORNER_CENTRE_Y;
    if (std::fabs(x) <= RINK_CORNER_CENTRE_X || std::fabs(y) <= RINK_CORNER_CENTRE_Y)
        return;
    const float dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
    if (d <= RINK_CORNER_RADIUS)
        return;
    x = cx + dx * RINK_CORNER_RADIUS / d;
    y = cy + dy * RINK_CORNER_RADIUS / d;
}

// The ice: 12 columns of 28 cells, about 2 m square, from board to board,
// the texture laid once over the whole rink.
void Ice(StripFileWriter& file, const ArenaStyle& style)
{
    const int columns = 12, rows = 28;
    for (int c = 0; c < columns; ++c) {
        std::vector<StripVertex> strip;
        for (int r = 0; r <= rows; ++r) {
            for (int side = 0; side < 2; ++side) {
                float x = -RINK_HALF_WIDTH + 2.0f * RINK_HALF_WIDTH * static_cast<float>(c + side) / columns;
                float y = -RINK_HALF_LENGTH + 2.0f * RINK_HALF_LENGTH * static_cast<float>(r) / rows;
                ClampToRink(x, y);
                StripVertex v = V(x, y, 0.0f, (x + RINK_HALF_WIDTH) / (2.0f * RINK_HALF_WIDTH),
                                  (y + RINK_HALF_LENGTH) / (2.0f * RINK_HALF_LENGTH));
                v.restart = (r == 0);
                strip.push_back(v);
            }
        }
        file.Strip(style.ice ? "ice" : "sportcourt", c == 0 ? STRIP_FLAG_ICE : 0, strip);
    }
}

// Hung from the ceiling at one end (indoor: the championship banners), or
// the treetops round an outdoor rink: cut-outs seen only with the roof.
void TransparentRoof(StripFileWriter& file, const ArenaStyle& style)
{
    std::vector<StripVertex> strip;
    if (style.indoor) {
        const float y = RINK_HALF_LENGTH + StandsDepth(style) * 0.4f;
        const float top = style.ceilingZ - 0.5f, bottom = top - (style.upperBowl ? 5.0f : 3.0f);
        for (int i = 0; i < 6; ++i) {
            const float x = -10.0f + 4.0f * i;
            AppendQuadStrip(strip, V(x - 1.2f, y, bottom, 0, 1), V(x + 1.2f, y, bottom, 1, 1), V(x - 1.2f, y, top, 0, 0),
                            V(x + 1.2f, y, top, 1, 0));
        }
        file.Strip("banner", STRIP_FLAG_ROOF, strip);
        return;
    }
    for (int i = 0; i < 12; ++i) {
        const float a = 2.0f * kPi * (i + 0.5f) / 12.0f;
        const float cx = 30.0f * std::cos(a), cy = 42.0f * std::sin(a);
        // Facing the rink's centre.
        const float tx = -std::sin(a) * 4.0f, ty = std::cos(a) * 4.0f;
        AppendQuadStrip(strip, V(cx - tx, cy - ty, 3.0f, 0, 1), V(cx + tx, cy + ty, 3.0f, 1, 1),
                        V(cx - tx, cy - ty, 13.0f, 0, 0), V(cx + tx, cy + ty, 13.0f, 1, 0));
    }
    file.Strip("treetops", STRIP_FLAG_ROOF, strip);
}

// The roof lights as flares: glows under the ceiling over the rink and
// halos over the stands' corners (indoor), or a glow and a halo at every
// lamp (outdoor); one light that is no flare.
void Flares(StripFileWriter& file, const ArenaStyle& style)
{
    if (style.indoor) {
        const float z = style.ceilingZ - 0.6f;
        const float xs[4] = {-9.0f, -3.0f, 3.0f, 9.0f};
        const float ys[6] = {-22.0f, -13.0f, -4.5f, 4.5f, 13.0f, 22.0f};
        for (float x : xs)
            for (float y : ys)
                file.Flare(0.0f, 255, 250, 230, 110, x, y, z);
        const float corner = RINK_HALF_WIDTH + kStandsStart + 2.0f;
        for (int i = 0; i < 4; ++i)
            file.Flare(2.0f, 200, 220, 255, 90, (i & 1) ? corner : -corner, (i & 2) ? 16.0f : -16.0f, z - 1.0f);
    } else {
        for (int i = 0; i < 4; ++i) {
            const float x = (i & 1) ? 16.4f : -16.4f, y = (i & 2) ? 22.0f : -22.0f;
            file.Flare(0.0f, 255, 245, 210, 120, x, y, 11.9f);
            file.Flare(2.0f, 255, 240, 200, 80, x, y, 11.9f);
        }
    }
    // A spot light of the arena scripts: not a flare.
    file.Flare(1.0f, 255, 255, 255, 128, 5.0f, 5.0f, 12.0f);
}

// The light map's corners and a box at centre ice for the arena's effects.
void Triggers(StripFileWriter& file, const ArenaStyle& style)
{
    const std::string name = style.name;
    file.Trigger("trigger_" + name + "Min", -15.0f, -32.0f, -0.5f, -13.0f, -30.0f, 0.5f);
    file.Trigger("trigger_" + name + "Max", 13.0f, 30.0f, -0.5f, 15.0f, 32.0f, 0.5f);
    file.Trigger("centreice", -1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 2.0f);
    // A torch the effect director lights by the trigger's name: on the
    // boards' corner beside the home end.
    file.Trigger("effect__TORCH001", -12.0f, 26.5f, 1.2f, -11.5f, 27.0f, 1.4f);
}

} // namespace

const char* const kArenaFileNames[5] = {"rink", "school", "park", "pond", "roller"};

int StripFileWriter::Material(const std::string& name)
{
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i] == name)
            return static_cast<int>(i);
    materials.push_back(name);
    return static_cast<int>(materials.size() - 1);
}

void StripFileWriter::Strip(const std::string& material, uint32_t flags, const std::vector<StripVertex>& vertices)
{
    uint32_t header[STRIP_MATERIAL_WORDS] = {FloatBits(STRIP_MATERIAL_MARK)};
    header[STRIP_MATERIAL_INDEX_WORD] = static_cast<uint32_t>(Material(material));
    words.insert(words.end(), header, header + STRIP_MATERIAL_WORDS);
    uint32_t strip[STRIP_HEADER_WORDS] = {};
    strip[STRIP_CULL_WORD] = FloatBits(0.0f);
    strip[STRIP_FLAGS_WORD] = flags;
    strip[STRIP_COUNT_WORD] = static_cast<uint32_t>(vertices.size());
    words.insert(words.end(), strip, strip + STRIP_HEADER_WORDS);
    for (const StripVertex& v : vertices) {
        const uint32_t vertex[STRIP_VERTEX_WORDS] = {FloatBits(v.s), FloatBits(v.t), FloatBits(1.0f), FloatBits(1.0f),
                                     v.r, v.g, v.b, 128,
                                     FloatBits(v.x), FloatBits(v.y), FloatBits(v.z), v.restart ? VERTEX_NO_TRIANGLE : 0};
        words.insert(words.end(), vertex, vertex + STRIP_VERTEX_WORDS);
    }
}

void StripFileWriter::Flare(float kind, int red, int green, int blue, int alpha, float x, float y, float z)
{
    PutF32(flares, kind);
    for (int i = 0; i < 3; ++i)
        PutU32(flares, 0);
    PutU32(flares, static_cast<uint32_t>(red));
    PutU32(flares, static_cast<uint32_t>(green));
    PutU32(flares, static_cast<uint32_t>(blue));
    PutU32(flares, static_cast<uint32_t>(alpha));
    PutF32(flares, x);
    PutF32(flares, y);
    PutF32(flares, z);
    PutU32(flares, 0);
    ++flareCount;
}

void StripFileWriter::Trigger(const std::string& name, float minX, float minY, float minZ, float maxX, float maxY,
                              float maxZ)
{
    for (float f : {minX, minY, minZ, maxX, maxY, maxZ})
        PutF32(triggers, f);
    char field[STRIP_TRIGGER_NAME_BYTES] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), sizeof field - 1));
    PutBytes(triggers, field, sizeof field);
    ++triggerCount;
}

Bytes StripFileWriter::Finish() const
{
    // The end record: the end marks where a header would start, padded to
    // the size of a material header.
    uint32_t end[STRIP_MATERIAL_WORDS] = {};
    for (int i = 0; i < STRIP_END_MARK_WORDS; ++i)
        end[i] = FloatBits(STRIP_END_MARK);
    Bytes b;
    PutU32(b, static_cast<uint32_t>(words.size() + STRIP_MATERIAL_WORDS));
    PutU32(b, static_cast<uint32_t>(materials.size()));
    for (uint32_t w : words)
        PutU32(b, w);
    for (uint32_t w : end)
        PutU32(b, w);
    for (const std::string& name : materials) {
        // Blank-padded; a name of all STRIP_NAME_BYTES has no terminator.
        std::string field = name.substr(0, STRIP_NAME_BYTES);
        field.resize(STRIP_NAME_BYTES, ' ');
        PutBytes(b, field.data(), field.size());
    }
    PutU32(b, static_cast<uint32_t>(flareCount));
    PutBytes(b, flares.data(), flares.size());
    if (triggerCount > 0) {
        PutU32(b, STRIP_TRIGGER_TAG);
        PutU32(b, static_cast<uint32_t>(8 + triggers.size()));
        PutU32(b, static_cast<uint32_t>(triggerCount));
        PutU32(b, STRIP_TRIGGER_RECORD_BYTES);
        PutBytes(b, triggers.data(), triggers.size());
    }
    return b;
}

void AppendQuadStrip(std::vector<StripVertex>& strip, const StripVertex& a, const StripVertex& b, const StripVertex& c,
                     const StripVertex& d)
{
    StripVertex first = a, second = c;
    first.restart = second.restart = true;
    StripVertex third = b, fourth = d;
    third.restart = fourth.restart = false;
    strip.push_back(first);
    strip.push_back(second);
    strip.push_back(third);
    strip.push_back(fourth);
}

namespace {

void BuildArena(StripFileWriter& file, const ArenaStyle* style)
{
    const std::vector<std::vector<Post>> outline = RinkOutline();
    // Solid.
    for (size_t k = 0; k < outline.size(); ++k) {
        Boards(file, *style, outline[k], k);
        Floor(file, *style, outline[k], k);
        if (style->indoor)
            Stands(file, *style, outline[k], k);
        else
            Skyline(file, outline[k], k);
    }
    Benches(file);
    if (!style->indoor)
        Poles(file);
    // Reflected, roof, transparent, glass, ice, transparent roof.
    for (size_t k = 0; k < outline.size(); ++k)
        ReflectedBoards(file, *style, outline[k], k, k == 0);
    Roof(file, *style);
    Transparent(file, *style, outline);
    if (style->glass)
        Glass(file, *style, outline);
    Ice(file, *style);
    TransparentRoof(file, *style);
    Flares(file, *style);
    Triggers(file, *style);
}

} // namespace

Bytes StadiumGeometryFile(const std::string& name)
{
    const ArenaStyle* style = StyleOf(name);
    if (style == nullptr)
        return {};
    StripFileWriter file;
    BuildArena(file, style);
    return file.Finish();
}

std::vector<StandsSeat> StandsSeats(const std::string& name, float perRow, int rowStep)
{
    const ArenaStyle* style = StyleOf(name);
    std::vector<StandsSeat> seats;
    if (style == nullptr || !style->indoor || perRow <= 0.0f || rowStep < 1)
        return seats;
    const std::vector<std::vector<Post>> outline = RinkOutline();
    for (const ProfileBand& band : StandsProfile(*style)) {
        if (std::string(band.material) != "seats")
            continue;
        const int rows = static_cast<int>(band.t1);
        for (int row = 0; row < rows; row += rowStep) {
            const float f = (static_cast<float>(row) + 0.5f) / static_cast<float>(rows);
            const float d = band.d0 + f * (band.d1 - band.d0), z = band.z0 + f * (band.z1 - band.z0);
            // Along the row, post to post, a seat every perRow metres; the
            // remainder carries into the next stretch so the row runs on.
            float carry = 0.0f;
            for (const std::vector<Post>& section : outline)
                for (size_t i = 1; i < section.size(); ++i) {
                    const Post& a = section[i - 1];
                    const Post& b = section[i];
                    const float ax = a.x + a.nx * d, ay = a.y + a.ny * d, bx = b.x + b.nx * d, by = b.y + b.ny * d;
                    const float length = std::hypot(bx - ax, by - ay);
                    const float facing = std::atan2(-(a.ny + b.ny), -(a.nx + b.nx)) * 180.0f / kPi;
                    float at = carry;
                    for (; at < length; at += perRow) {
                        const float t = at / length;
                        seats.push_back({ax + t * (bx - ax), ay + t * (by - ay), z, facing});
                    }
                    carry = at - length;
                }
        }
    }
    return seats;
}

std::vector<std::string> StadiumMaterialNames(const std::string& name)
{
    const ArenaStyle* style = StyleOf(name);
    if (style == nullptr)
        return {};
    StripFileWriter file;
    BuildArena(file, style);
    return file.Materials();
}

void AddStadiumFiles(DiscBuilder& disc)
{
    auto add = [&](const std::string& path, Bytes data) {
        if (data.empty())
            disc.Refuse("mkdisc: cannot make " + path);
        else
            disc.Add(path, std::move(data));
    };
    for (const char* name : kArenaFileNames) {
        const std::string n = name;
        add("stadii/" + n + ".bin", StadiumGeometryFile(n));
        // Empty when a material has no texture painted for it.
        add("stadii/" + n + ".ps2", StadiumTextureFile(n));
        add("stadii/lightmap/" + n + ".ps2", StadiumLightMapFile(n));
    }
    for (const char* figure : {"bench01", "bench02", "bench03", "bench04", "coach", "bench_gp"})
        add(std::string("player/bench/") + figure + ".BIN", BenchFigureFile(figure));
}
