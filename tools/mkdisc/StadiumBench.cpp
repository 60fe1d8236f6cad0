// The bench figures: rigid people of boxes in the arena strip format, one
// strip per dressing material. A figure's origin is its placement point:
// the seated players sit on the bench top 0.15 m above it with their skates
// on the floor 0.3 m below, facing -y (the rink, once placed); the coach
// stands on that floor.
#include <string>
#include <vector>

#include "tools/mkdisc/StadiumFiles.h"

namespace {

// The materials the bench dresses, in the order each figure writes them.
const char* const kDressing[6] = {"face", "gloves", "stick", "jersey", "skates", "helmet"};

struct Box {
    int material;   // index into kDressing
    float x0, y0, z0, x1, y1, z1;
};

enum { FACE, GLOVES, STICK, JERSEY, SKATES, HELMET };

// Every face of a box, each showing its texture once.
void AppendFigureBox(std::vector<StripVertex>& strip, const Box& b)
{
    auto v = [](float x, float y, float z, float s, float t) {
        StripVertex out;
        out.x = x;
        out.y = y;
        out.z = z;
        out.s = s;
        out.t = t;
        return out;
    };
    AppendQuadStrip(strip, v(b.x0, b.y0, b.z0, 0, 1), v(b.x1, b.y0, b.z0, 1, 1), v(b.x0, b.y0, b.z1, 0, 0),
                    v(b.x1, b.y0, b.z1, 1, 0));
    AppendQuadStrip(strip, v(b.x1, b.y1, b.z0, 0, 1), v(b.x0, b.y1, b.z0, 1, 1), v(b.x1, b.y1, b.z1, 0, 0),
                    v(b.x0, b.y1, b.z1, 1, 0));
    AppendQuadStrip(strip, v(b.x0, b.y1, b.z0, 0, 1), v(b.x0, b.y0, b.z0, 1, 1), v(b.x0, b.y1, b.z1, 0, 0),
                    v(b.x0, b.y0, b.z1, 1, 0));
    AppendQuadStrip(strip, v(b.x1, b.y0, b.z0, 0, 1), v(b.x1, b.y1, b.z0, 1, 1), v(b.x1, b.y0, b.z1, 0, 0),
                    v(b.x1, b.y1, b.z1, 1, 0));
    AppendQuadStrip(strip, v(b.x0, b.y0, b.z1, 0, 1), v(b.x1, b.y0, b.z1, 1, 1), v(b.x0, b.y1, b.z1, 0, 0),
                    v(b.x1, b.y1, b.z1, 1, 0));
    AppendQuadStrip(strip, v(b.x0, b.y1, b.z0, 0, 1), v(b.x1, b.y1, b.z0, 1, 1), v(b.x0, b.y0, b.z0, 0, 0),
                    v(b.x1, b.y0, b.z0, 1, 0));
}

// A seated player. `pose` 0 to 3 varies the four detailed figures: which
// hand holds the stick, how far the body leans in, the arms resting or
// raised.
std::vector<Box> SeatedPlayer(int pose)
{
    const float lean = (pose & 1) ? -0.08f : 0.0f;
    const float arm = (pose & 2) ? 0.12f : 0.0f;
    const float side = (pose == 1 || pose == 2) ? -1.0f : 1.0f;
    std::vector<Box> boxes = {
        {JERSEY, -0.22f, -0.45f, 0.15f, -0.04f, 0.05f, 0.33f},      // thighs
        {JERSEY, 0.04f, -0.45f, 0.15f, 0.22f, 0.05f, 0.33f},
        {JERSEY, -0.21f, -0.5f, -0.2f, -0.05f, -0.36f, 0.17f},      // shins
        {JERSEY, 0.05f, -0.5f, -0.2f, 0.21f, -0.36f, 0.17f},
        {SKATES, -0.22f, -0.64f, -0.3f, -0.04f, -0.34f, -0.2f},
        {SKATES, 0.04f, -0.64f, -0.3f, 0.22f, -0.34f, -0.2f},
        {JERSEY, -0.23f, -0.06f + lean, 0.3f, 0.23f, 0.2f + lean, 0.86f},      // body
        {JERSEY, -0.33f, -0.02f + lean, 0.5f, -0.23f, 0.12f + lean, 0.84f},    // upper arms
        {JERSEY, 0.23f, -0.02f + lean, 0.5f, 0.33f, 0.12f + lean, 0.84f},
        {JERSEY, -0.32f, -0.36f, 0.44f + arm, -0.22f, -0.02f + lean, 0.54f + arm},   // forearms
        {JERSEY, 0.22f, -0.36f, 0.44f + arm, 0.32f, -0.02f + lean, 0.54f + arm},
        {GLOVES, -0.34f, -0.48f, 0.41f + arm, -0.2f, -0.34f, 0.57f + arm},
        {GLOVES, 0.2f, -0.48f, 0.41f + arm, 0.34f, -0.34f, 0.57f + arm},
        {FACE, -0.1f, -0.02f + lean, 0.9f, 0.1f, 0.18f + lean, 1.12f},
        {HELMET, -0.12f, -0.04f + lean, 1.06f, 0.12f, 0.2f + lean, 1.17f},
    };
    // The stick stands in one glove, its blade on the floor.
    const float sx = side * 0.27f;
    boxes.push_back({STICK, sx - 0.015f, -0.43f, -0.28f, sx + 0.015f, -0.39f, 0.95f});
    boxes.push_back({STICK, sx - 0.015f, -0.7f, -0.3f, sx + 0.015f, -0.39f, -0.22f});
    return boxes;
}

// The low-detail seated player: one box a part.
std::vector<Box> LowDetailPlayer()
{
    return {
        {JERSEY, -0.22f, -0.5f, -0.2f, 0.22f, 0.05f, 0.33f},
        {SKATES, -0.22f, -0.64f, -0.3f, 0.22f, -0.34f, -0.2f},
        {JERSEY, -0.3f, -0.06f, 0.3f, 0.3f, 0.2f, 0.86f},
        {GLOVES, -0.32f, -0.46f, 0.42f, 0.32f, -0.3f, 0.56f},
        {FACE, -0.1f, -0.02f, 0.9f, 0.1f, 0.18f, 1.12f},
        {HELMET, -0.12f, -0.04f, 1.06f, 0.12f, 0.2f, 1.17f},
        {STICK, 0.255f, -0.7f, -0.3f, 0.285f, -0.39f, 0.95f},
    };
}

// The coach, standing: trousers and shoes take his coach texture through
// the skates material, his coat through the jersey; no stick, no helmet.
std::vector<Box> Coach()
{
    return {
        {SKATES, -0.2f, -0.1f, -0.3f, -0.02f, 0.1f, 0.55f},
        {SKATES, 0.02f, -0.1f, -0.3f, 0.2f, 0.1f, 0.55f},
        {JERSEY, -0.24f, -0.13f, 0.55f, 0.24f, 0.13f, 1.22f},
        {JERSEY, -0.34f, -0.08f, 0.62f, -0.24f, 0.08f, 1.2f},
        {JERSEY, 0.24f, -0.08f, 0.62f, 0.34f, 0.08f, 1.2f},
        {GLOVES, -0.34f, -0.08f, 0.5f, -0.24f, 0.08f, 0.62f},
        {GLOVES, 0.24f, -0.08f, 0.5f, 0.34f, 0.08f, 0.62f},
        {FACE, -0.1f, -0.1f, 1.26f, 0.1f, 0.1f, 1.5f},
    };
}

Bytes FigureFile(const std::vector<Box>& boxes)
{
    StripFileWriter file;
    for (int m = 0; m < 6; ++m) {
        std::vector<StripVertex> strip;
        for (const Box& b : boxes)
            if (b.material == m)
                AppendFigureBox(strip, b);
        if (!strip.empty())
            file.Strip(kDressing[m], 0, strip);
    }
    return file.Finish();
}

} // namespace

Bytes BenchFigureFile(const std::string& figure)
{
    if (figure == "coach")
        return FigureFile(Coach());
    if (figure == "bench_gp")
        return FigureFile(LowDetailPlayer());
    if (figure.size() == 7 && figure.compare(0, 5, "bench") == 0 && figure[5] == '0' && figure[6] >= '1' &&
        figure[6] <= '4')
        return FigureFile(SeatedPlayer(figure[6] - '1'));
    return {};
}
