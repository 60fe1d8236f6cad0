// Sources assembled from memory: a small set of named files stands in for
// the disc, so that includes and the file names in messages can be shown.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/smackasm/SmackAsm.h"

struct SmackFiles {
    std::map<std::string, std::string> files;

    SmackAssembly Assemble(const std::string& name) const
    {
        auto read = [this](const std::string& path, std::string* text) {
            auto found = files.find(path);
            if (found == files.end())
                return false;
            *text = found->second;
            return true;
        };
        return SmackAssembleText(name, files.at(name), read);
    }
};

inline SmackAssembly AssembleSmack(const std::string& text)
{
    SmackFiles f;
    f.files["t.smk"] = text;
    return f.Assemble("t.smk");
}

inline std::string JoinErrors(const SmackAssembly& a)
{
    std::string s;
    for (const std::string& e : a.errors)
        s += e + "\n";
    return s;
}
