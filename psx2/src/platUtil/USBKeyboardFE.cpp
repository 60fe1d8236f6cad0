// The keyboard's link to the front-end engine.
#include "psx2/src/platUtil/USBKeyboardManager.h"

namespace {

class tEngineFrontEnd : public tUSBKBFrontEnd {
public:
    // The engine's hash: all bits set to start, letters folded to upper
    // case, h = h * 33 + byte.
    unsigned HashUpper(const char* name) override
    {
        unsigned h = 0xFFFFFFFFu;
        for (const char* p = name; p && *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 'a' && c <= 'z')
                c = static_cast<unsigned char>(c - 'a' + 'A');
            h = h * 33u + c;
        }
        return h;
    }
    // The engine's message paths join here once the front-end engine runs
    // in the program; until then nothing listens to these messages.
    void SendMessageToGame(unsigned) override {}
    void QueueMessage(unsigned, const char*) override {}
    void QueueMessage(unsigned, cPackage*) override {}
    void AcceptUSBKBLetter(cOBFullKeyboard*, char) override {}
};

tEngineFrontEnd sEngineFrontEnd;

} // namespace

tUSBKBFrontEnd* USBKBDefaultFrontEnd()
{
    return &sEngineFrontEnd;
}
