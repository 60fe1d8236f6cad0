// A peer's address as the runtime names it: "netruntime://a.b.c.d:port".
#pragma once

class cHostURL {
public:
    cHostURL() { m_urlString[0] = '\0'; }
    virtual ~cHostURL() = default;
    // Keeps at most 255 characters.
    void SetURL(const char* text);
    const char* GetURL() const { return m_urlString; }
    bool operator==(const cHostURL& other) const;

    char m_urlString[256];
};
