// The test disc's effects data "Stadii\Global.sfx" and the effect textures
// it names, written through the record layouts the loader reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Global/src/effects/EffectsFile.h"
#include "tools/mkdisc/ChunkWriter.h"
#include "tools/mkdisc/mkdisc.h"

// An effects file, chunk by chunk. Group entries name effects and bolts
// written before them, by name.
class SfxWriter {
public:
    // The version list; names outside the known ones make a file the loader
    // stops reading at.
    void Versions(const std::vector<std::string>& names);
    void Effect(const std::string& name, sfxfile::EffectRecord record, const std::string& texture,
                const std::vector<sfx_KeyFrame>& keys);
    void Bolt(const std::string& name, sfxfile::BoltRecord record, const std::string& texture);
    void Group(const std::string& name, eGroupAction action, const std::vector<std::pair<float, std::string>>& effects,
               const std::vector<std::string>& bolts = {});
    // A record of a type given by name, its words as they are.
    void Words(const std::string& type, const std::string& name, const void* record, int bytes);
    Bytes Finish() const { return out; }

private:
    // One record chunk: the record's words and, after them, its lists and
    // texts; offsets count from the chunk's data.
    struct Chunk {
        Bytes data;
        uint32_t Text(const std::string& s);
        uint32_t List(const std::vector<uint32_t>& words, uint32_t count);
    };
    void Put(const std::string& type, const std::string& name, Chunk& chunk, const void* record, int bytes);
    int IndexOf(const std::vector<std::string>& names, const std::string& name) const;

    Bytes out;
    std::vector<std::string> effects, bolts;
};

// A key frame: seconds, colour (0xRRGGBBAA), speed, rotation and growth.
sfx_KeyFrame SfxKey(float duration, uint32_t colour, float velocity = 0.0f, float velocityVar = 0.0f,
                    float rotation = 0.0f, float rotationVar = 0.0f, float scale = 0.0f, float scaleVar = 0.0f);

Bytes GlobalEffectsFile();
// An arena script's effects: the arena's effects and the groups the
// scripts start ("torch_fire", "glass_shake", "Light_Flash").
Bytes ArenaScriptEffectsFile();
void WriteEffectTextures(ChunkWriter& w);
void AddEffectsFiles(DiscBuilder& disc);
