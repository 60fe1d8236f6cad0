// The movie screens' packages: "movies.fng", the list MOVIES on the main menu
// opens, and the three full-screen packages that each play one movie.
#include <string>
#include <utility>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"
#include "tools/mkdisc/MovieFiles.h"

namespace {

using namespace fepkg;

// A menu like the main menu's: the entries a row apart under the title, the
// menu made on the first frame; each entry's acceptance names its movie.
Bytes MoviesPackage()
{
    FEPackageBuilder b("movies.fng", "movies.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    const uint32_t arrow = b.AddResource("arrow_32", 4, FE_RES_IMAGE);
    const uint32_t panel = b.AddResource("white_panel_16x16", 5, FE_RES_IMAGE);
    Text(b, 1, "movies_title", At(0, -150, 1, 1), large, "SCR_MOVIES");
    FEBuildScript start = PoseScript("Init", At(0, 0, 1, 1), 120);
    start.events = {{FEHashUpper("MN_CREATE_DEFAULT"), TO_GAME, 0}};
    b.AddObject(FE_String, 2, "menu_starter", 0, medium).AddScript(start);
    const Pose item = At(0, -100, 1, 1);
    for (int i = 0; i < 3; ++i) {
        const std::string accepted = "MV_MOVIE_ACCEPTED_" + std::to_string(i + 1);
        MenuEntry(b, 11 + static_cast<uint32_t>(i), i + 1, kScreenMovies[i].key, medium, MainMenuRow(item, i),
                  {{FEHashUpper(accepted.c_str()), TO_GAME, 0}});
    }
    Pose sel = At(-110, item.y, 16, 16);
    sel.uv = true;
    Object(b, FE_Image, 20, "gr_menuSelector", sel, arrow);
    Text(b, 21, "movies_help", At(0, 160, 1, 1), small, "SCR_MOVIES_HELP");
    // Over the main menu, which stays below; the package's last object is
    // drawn first.
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    ForwardToGame(b, {"Pad_Up", "Pad_Down", "Pad_Accept"});
    PopOn(b, "Pad_Back");
    return b.Build();
}

// The whole screen is the movie; the screen leaves when it ends or at a
// button.
Bytes SilentMoviePackage(const ScreenMovie& m)
{
    FEPackageBuilder b(m.package, m.package);
    TypeSizes(b, {FE_Movie});
    const uint32_t movie = b.AddResource(m.request, 1, FE_RES_MOVIE);
    Object(b, FE_Movie, 1, "movie", Backdrop(), movie);
    ForwardToGame(b, {"Movie Finished", "Pad_Accept", "Pad_Back", "Pad_Start"});
    return b.Build();
}

}  // namespace

void AppendMoviesMainMenuItem(FEPackageBuilder& b, uint32_t font, const Pose& first)
{
    MenuEntry(b, 24, 23, "SCR_MOVIES", font, MainMenuRow(first, 8), {{FEHashUpper("MM_MOVIES_ACCEPTED"), TO_GAME, 0}});
}

void AppendMoviesPackages(std::vector<FEPackageFile>& files)
{
    files.push_back({"movies.fng", MoviesPackage()});
    for (const ScreenMovie& m : kScreenMovies)
        files.push_back({m.package, SilentMoviePackage(m)});
}

void AppendMoviesPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SCR_MOVIES", "MOVIES");
    keyAndText.emplace_back("SCR_MOVIES_HELP", "X: play   Back: return   X, Back or START: stop the movie");
    for (const ScreenMovie& m : kScreenMovies)
        keyAndText.emplace_back(m.key, m.title);
}
