// A walk through the menus as a pad script: from the title, each step a
// button pressed and let go on pad 0 forty frames after the one before,
// "wait<n>" for n frames more, "shot:<name>" for a picture at that frame and
// "hold:<buttons>[ <sticks>]:<n>" for buttons (and sticks) held n frames.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace menuwalk {

struct Walk {
    std::string script;
    std::vector<std::pair<int, std::string>> shots;
    int frames = 0;
};

inline Walk MakeWalk(const std::vector<std::string>& steps)
{
    Walk w;
    // The title is left with START; the main menu is up 90 frames later.
    w.script = "0 0 -\n300 0 start\n305 0 -\n";
    int frame = 400;
    for (const std::string& s : steps) {
        if (s.rfind("wait", 0) == 0) {
            frame += std::stoi(s.substr(4));
        } else if (s.rfind("shot:", 0) == 0) {
            w.shots.push_back({frame, s.substr(5)});
        } else if (s.rfind("hold:", 0) == 0) {
            const size_t colon = s.rfind(':');
            w.script += std::to_string(frame) + " 0 " + s.substr(5, colon - 5) + "\n";
            frame += std::stoi(s.substr(colon + 1));
            w.script += std::to_string(frame) + " 0 -\n";
            frame += 5;
        } else {
            w.script += std::to_string(frame) + " 0 " + s + "\n" + std::to_string(frame + 5) + " 0 -\n";
            frame += 40;
        }
    }
    w.frames = frame + 20;
    return w;
}

inline std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace menuwalk
