// The LOG ON screen's package: the account's name and password being typed
// and how the log-in went; the screen fills them.
#include <string>
#include <utility>
#include <vector>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "tools/mkdisc/FEPackageBuilder.h"
#include "tools/mkdisc/FEPackageFiles.h"
#include "tools/mkdisc/FEPackageParts.h"

namespace {

using namespace fepkg;

Bytes LogonPackage()
{
    FEPackageBuilder b("online_logon.fng", "online_logon.fng");
    TypeSizes(b, {FE_Image, FE_String});
    const auto [large, medium, small] = AddFonts(b);
    uint32_t panel = b.AddResource("white_panel_16x16", 4, FE_RES_IMAGE);
    Text(b, 1, "logon_title", At(0, -170, 1, 1), large, "SCR_LOG_ON");
    Text(b, 2, "logon_prompt", At(0, -60, 1, 1), small, "SCR_LOG_ON_PROMPT");
    Field(b, 3, "logon_name", At(0, -20, 1, 1), medium);
    Field(b, 4, "logon_problem", At(0, 70, 1, 1), small);
    Field(b, 6, "logon_password", At(0, 20, 1, 1), medium);
    Text(b, 5, "logon_help", At(0, 165, 1, 1), small, "SCR_LOG_ON_HELP");
    Object(b, FE_Image, 30, "backdrop", Backdrop(), panel);
    // Circle backs out and square makes a new account, each unless a
    // log-in is under way: the screen decides.
    ForwardToGame(b, {"Pad_Back", "Pad_Button0"});
    return b.Build();
}

}  // namespace

void AppendLogonPackages(std::vector<FEPackageFile>& files) { files.push_back({"online_logon.fng", LogonPackage()}); }

void AppendLogonPackageTexts(std::vector<std::pair<std::string, std::string>>& keyAndText)
{
    keyAndText.emplace_back("SCR_LOG_ON", "LOG ON");
    keyAndText.emplace_back("SCR_LOG_ON_PROMPT", "Your account online");
    keyAndText.emplace_back("SCR_LOG_ON_HELP", "Tab: next field  Enter: log in  Square: new account  Back: leave");
}
