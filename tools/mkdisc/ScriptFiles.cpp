// The computer players' decision scripts: readable sources kept beside the
// builder in ai/, assembled into the images the game runs.
#include "tools/mkdisc/mkdisc.h"

#include "tools/smackasm/SmackAsm.h"

void AddScriptFiles(DiscBuilder& disc)
{
    // One image per skater count, in the order the playbooks' script sets
    // name them.
    static const char* const kScripts[][2] = {
        {"smack5.smk", "ai/smack5.bin"},
        {"smack4.smk", "ai/smack4.bin"},
        {"smack3.smk", "ai/smack3.bin"},
    };
    for (const auto& script : kScripts) {
        SmackAssembly assembly = SmackAssembleFile(std::string(KREXPRO_MKDISC_AI_DIR) + "/" + script[0]);
        for (const std::string& error : assembly.errors)
            disc.Refuse(error);
        if (assembly.Ok())
            disc.Add(script[1], std::move(assembly.image));
    }
}
