// What the package-file tests share: a game interface that hands out
// handles and records warnings, a writer of the nested-chunk layout made
// from its table (independent of any reader code), and small byte helpers.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "tests/Global/FEng/QuietGame.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEPkgChunks.h"
#include "Global/src/FEng/FEScript.h"
#include "host/ee/ee.h"

namespace fefiles {

using Bytes = std::vector<uint8_t>;

class FakeInterface : public QuietGame {
public:
    bool loadOk = true;
    int loadCalls = 0;
    std::vector<std::string> warnings;

    bool LoadResources(FEPackage*, int count, FEResourceRequest* requests) override
    {
        ++loadCalls;
        for (int i = 0; i < count; ++i)
            requests[i].Handle = 0x1000u + static_cast<unsigned>(i);
        return loadOk;
    }
    void OutputWarning(char* text, FEng_WarningLevel) override { warnings.emplace_back(text); }
};

// Quiet warnings for a scope, loud again after it whatever happens.
struct QuietWarnings {
    QuietWarnings() { eeSetWarningsQuiet(true); }
    ~QuietWarnings() { eeSetWarningsQuiet(false); }
};

inline void U8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
inline void U16(Bytes& b, uint32_t v)
{
    U8(b, v);
    U8(b, v >> 8);
}
inline void U32(Bytes& b, uint32_t v)
{
    U16(b, v);
    U16(b, v >> 16);
}
inline void F32(Bytes& b, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(b, v);
}
inline void Text(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
inline void Pad4(Bytes& b)
{
    while (b.size() % 4)
        b.push_back(0);
}
inline uint32_t Id(const char* s) { return FEPkgChunkId(s[0], s[1], s[2], s[3]); }
inline uint32_t Container(const char* s) { return FEPkgContainerId(s[0], s[1], s[2], s[3]); }

// The nested-chunk layout: {id, size} headers, every chunk's data on the
// next 16-byte boundary of the file, the gap counted in the size.
class NestedWriter {
public:
    NestedWriter& Begin(uint32_t id)
    {
        open.push_back(bytes.size());
        U32(bytes, id);
        U32(bytes, 0);
        AlignData();
        return *this;
    }
    NestedWriter& End()
    {
        const size_t at = open.back();
        open.pop_back();
        const uint32_t size = static_cast<uint32_t>(bytes.size() - at - 8);
        std::memcpy(bytes.data() + at + 4, &size, 4);
        return *this;
    }
    NestedWriter& Leaf(uint32_t id, const Bytes& data)
    {
        Begin(id);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return End();
    }
    NestedWriter& Numb(uint32_t v)
    {
        Bytes d;
        U32(d, v);
        return Leaf(Id("NUMB"), d);
    }
    NestedWriter& Guid(uint32_t v)
    {
        Bytes d;
        U32(d, v);
        return Leaf(Id("GUID"), d);
    }
    NestedWriter& Pont(float h, float v)
    {
        Bytes d;
        F32(d, h);
        F32(d, v);
        return Leaf(Id("PONT"), d);
    }
    NestedWriter& Onam(const std::string& name, uint32_t hash = 0)
    {
        Bytes d;
        U32(d, hash);
        Text(d, name);
        return Leaf(Id("ONAM"), d);
    }
    const Bytes& Data() const { return bytes; }

private:
    void AlignData()
    {
        while (bytes.size() % 16)
            bytes.push_back(0);
    }
    Bytes bytes;
    std::vector<size_t> open;
};

// An image copied into a 16-byte aligned block of exactly its size, so
// that the address sanitizer sees any read past its end.
class Image {
public:
    explicit Image(const Bytes& b) : size(static_cast<unsigned>(b.size()))
    {
        block = static_cast<uint8_t*>(::operator new(b.size() ? b.size() : 1, std::align_val_t(16)));
        if (!b.empty())
            std::memcpy(block, b.data(), b.size());
        data = block;
    }
    ~Image() { ::operator delete(block, std::align_val_t(16)); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    const uint8_t* data;
    unsigned size;

private:
    uint8_t* block;
};

// A chunk written by hand: id, size, data.
inline void Chunk(Bytes& out, uint32_t id, const Bytes& data)
{
    U32(out, id);
    U32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}
inline void TagBytes(Bytes& out, char a, char b, const Bytes& payload)
{
    U16(out, FEPkgTagId(a, b));
    U16(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// A small package written byte by byte from the layout's tables: one
// image with a resource, one button, no optional chunk but "Butn".
inline Bytes HandMadeTagged()
{
    Bytes header;
    U32(header, 0x20000);  // version
    U32(header, 3);        // flags
    U32(header, 1);        // resource count
    U32(header, 1);        // object count
    U32(header, 8);        // name field length
    U32(header, 0);
    Text(header, "Tiny");
    header.resize(24 + 8, 0);
    Text(header, "tiny.fng");
    Pad4(header);

    Bytes names;
    Text(names, "a.tex");
    Text(names, "b.tex");
    Pad4(names);
    Bytes requests;
    U32(requests, 2);
    for (uint32_t i = 0; i < 2; ++i) {
        U32(requests, 70 + i);     // ID
        U32(requests, i ? 6 : 0);  // name offset
        U32(requests, 1);          // type
        U32(requests, 0);          // pad
        U32(requests, 0);          // handle
        U32(requests, 5 + i);      // user param
    }
    Bytes resources;
    Chunk(resources, Id("RsNm"), names);
    Chunk(resources, Id("RsRq"), requests);

    Bytes objData;
    Bytes p;
    U32(p, 1);
    TagBytes(objData, 'O', 't', p);
    p.clear();
    U32(p, 0x10);
    U32(p, FEHashUpper("Pic"));
    U32(p, 0x10000000);
    U16(p, 1);
    Pad4(p);
    TagBytes(objData, 'O', 'P', p);
    p.clear();
    Text(p, "Pic");
    TagBytes(objData, 'O', 'n', p);
    p.clear();
    U32(p, 0x44);
    TagBytes(objData, 'I', 'f', p);
    Bytes object;
    Chunk(object, Id("ObjD"), objData);
    Bytes objects;
    Bytes count;
    U32(count, 1);
    Chunk(objects, Id("Butn"), count);
    Chunk(objects, Container("FObj"), object);

    Bytes root;
    Chunk(root, Id("PkHd"), header);
    Chunk(root, Container("ResL"), resources);
    Chunk(root, Container("ObjL"), objects);
    Bytes image;
    Chunk(image, Container("FEng"), root);
    return image;
}


// Parts of a package, each written into the writer in place.
using Part = std::function<void(NestedWriter&)>;

inline void Header(NestedWriter& w, uint32_t version = FEPKG_NESTED_VERSION_2)
{
    Bytes h;
    U32(h, version);
    U32(h, 0);
    U32(h, 0);
    U32(h, 0);
    U32(h, 8);
    U32(h, 0);
    Text(h, "Nest");
    h.resize(24 + 8, 0);
    Text(h, "nest.fng");
    w.Leaf(Id("PKHD"), h);
}

inline void Resources(NestedWriter& w, int requests = 0)
{
    w.Begin(Container("RLST"));
    Bytes names;
    Text(names, "one.tex");
    Text(names, "two.tex");
    w.Leaf(1, names);
    Bytes q;
    U32(q, static_cast<uint32_t>(requests));
    for (int i = 0; i < requests; ++i) {
        U32(q, 40 + i);     // ID
        U32(q, i ? 8 : 0);  // name offset
        U32(q, 1);          // type
        U32(q, 0xEE);       // pad, handle, user param: left for the game
        U32(q, 0xEE);
        U32(q, 0xEE);
    }
    w.Leaf(Id("RQAR"), q);
    w.End();
}

// A script: name, header, tracks and events.
inline void Script(NestedWriter& w, const std::string& name, uint32_t chain = 0, int keys = 2)
{
    w.Begin(Container("SCRT"));
    w.Onam(name, 1234);
    Bytes d;
    U32(d, FEHashUpper(name.c_str()));
    U32(d, 240);  // length in the low 16 bits
    U32(d, 1);    // flags
    U32(d, chain);
    U32(d, 1);  // one track
    w.Leaf(Id("SCRD"), d);
    Bytes t;
    U8(t, FE_PARAM_FLOAT);
    U8(t, 4);
    U8(t, FE_INTERP_LINEAR);
    U8(t, FE_ACTION_HOLD);
    U32(t, static_cast<uint32_t>(keys));
    for (int i = 0; i < keys; ++i) {
        U32(t, i == 0 ? 0xFFFFFFFFu : 100u * i);
        F32(t, 1.5f * (i + 1));
    }
    w.Leaf(Id("STRK"), t);
    Bytes e;
    U32(e, 1);
    U32(e, FEHashUpper("Done"));
    U32(e, 0);
    U32(e, 200);
    w.Leaf(Id("EVTL"), e);
    w.End();
}

// An object: OTYP, GUID, name, resource index, data, responses, scripts,
// then whatever the kind reads.
inline void Object(NestedWriter& w, uint32_t type, uint32_t guid, const std::string& name, const Part& responses = {},
            const Part& extra = {}, uint32_t resource = 0xFFFFFFFF, const Part& scripts = {})
{
    w.Begin(Container("BOBJ"));
    Bytes t;
    U32(t, type);
    U32(t, 0x10000000);
    w.Leaf(Id("OTYP"), t);
    w.Numb(guid);
    w.Onam(name);
    w.Numb(resource);
    w.Begin(Container("ODAT")).Numb(8);
    Bytes piece;
    U32(piece, 0);
    U32(piece, 8);
    F32(piece, 2.0f);
    F32(piece, 3.0f);
    w.Leaf(Id("OTPI"), piece);
    w.End();
    if (responses) {
        responses(w);
    } else {
        w.Begin(Container("RSPL")).End();
    }
    w.Begin(Container("SCRL"));
    if (scripts)
        scripts(w);
    else
        Script(w, "Init");
    w.End();
    if (extra)
        extra(w);
    w.End();
}

inline Bytes Package(const Part& objects, const Part& rest = {}, int requests = 0, uint32_t version = FEPKG_NESTED_VERSION_2)
{
    NestedWriter w;
    w.Begin(Container("ROOT"));
    Header(w, version);
    Resources(w, requests);
    w.Begin(Container("OLST"));
    if (objects)
        objects(w);
    w.End();
    if (rest)
        rest(w);
    w.End();
    return w.Data();
}


} // namespace fefiles
