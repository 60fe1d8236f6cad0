// One usable network configuration, as the configuration screen lists it.
#pragma once

class cNetConfig {
public:
    cNetConfig();
    virtual ~cNetConfig() = default;
    // Each copies a non-null text of at most 31 characters; longer ones are ignored.
    void SetISPName(const char* text);
    void SetHardwareName(const char* text);
    void SetCombinationName(const char* text);

    unsigned char m_bDefault;
    char m_szISPName[32];
    char m_szHardwareName[32];
    char m_szCombinationName[32];
};
