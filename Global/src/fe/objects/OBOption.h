// The option widgets of the option menus: each shows one setting and steps
// it. A selector cycles through labels, a boolean is a selector of two, a
// counter prints numbers, a slider drives a bar. The list holds a menu's
// widgets and ties them to the settings through two callbacks.
#pragma once

#include "Global/src/fe/objects/OBSlider.h"

class FEString;

class cOBOption {
public:
    explicit cOBOption(int id) : m_Id(id) {}
    cOBOption(const cOBOption&) = delete;
    cOBOption& operator=(const cOBOption&) = delete;
    virtual ~cOBOption() = default;

    // Inc and Dec answer whether they changed the value.
    virtual bool Inc() { return false; }
    virtual bool Dec() { return false; }
    virtual bool Set(int) { return false; }
    virtual int GetCurrentValue() = 0;
    virtual void SetCurrentValue(int value) = 0;
    virtual bool CanAccelerate() { return false; }

    int m_Id;
};

class cOBOptionStringSelector : public cOBOption {
public:
    static constexpr int MAX_STRINGS = 20;
    static constexpr unsigned LABEL_SIZE = 64;

    // labels ends with a null; past MAX_STRINGS labels the list is cut.
    cOBOptionStringSelector(int id, FEString* text, const char* const* labels);
    ~cOBOptionStringSelector() override;

    bool Inc() override;
    bool Dec() override;
    int GetCurrentValue() override { return m_CurString; }
    void SetCurrentValue(int value) override;

    FEString* m_pFeString;
    char* m_Strings[MAX_STRINGS];
    int m_NumStrings;
    int m_CurString;
};

// Index 0 is the off label, index 1 the on label.
class cOBOptionBoolean : public cOBOptionStringSelector {
public:
    cOBOptionBoolean(int id, FEString* text, const char* offLabel, const char* onLabel);

private:
    struct tLabels {
        const char* list[3];
    };
    cOBOptionBoolean(int id, FEString* text, const tLabels& labels);
};

// Numbers from minOffset on; 0 shows minLabel when one is given.
class cOBCounter : public cOBOption {
public:
    cOBCounter(int id, FEString* text, int numValues, int minOffset, const char* minLabel);

    bool Inc() override;
    bool Dec() override;
    int GetCurrentValue() override { return m_CurString; }
    void SetCurrentValue(int value) override;

    FEString* m_pFeString;
    int m_MinOffset;
    const char* m_szMin;
    int m_NumStrings;
    int m_CurString;
};

class cOBOptionSlider : public cOBOption {
public:
    cOBOptionSlider(int id, const char* packageName, const char* imageName, int min, int max, int step);

    bool Inc() override;
    bool Dec() override;
    int GetCurrentValue() override { return m_Slider.GetIntValue(); }
    void SetCurrentValue(int value) override;
    bool CanAccelerate() override { return true; }

    cOBSlider m_Slider;
    int m_Min;
    int m_Max;
    int m_Step;
    int m_Current;
};

using tOptionGetCallback = int (*)(int id);
using tOptionSetCallback = void (*)(int id, int value);

class cOBOptionList {
public:
    static constexpr int MAX_OPTIONS = 32;

    cOBOptionList(tOptionGetCallback get, tOptionSetCallback set) : m_GetCallback(get), m_SetCallback(set) {}
    cOBOptionList(const cOBOptionList&) = delete;
    cOBOptionList& operator=(const cOBOptionList&) = delete;
    virtual ~cOBOptionList();

    // Takes the widget; false (and the widget deleted) once the list is full.
    bool AddOption(cOBOption* option);
    cOBOption* FindOption(int id);
    void IncOption(int id);
    void DecOption(int id);
    // Every widget shows the value the get callback gives.
    void InitializeOptions();
    void RemoveAllOptions();

    int m_SliderButtonRepeat = 0;
    float m_TimeSinceLastButton = 0.0f;
    tOptionGetCallback m_GetCallback;
    tOptionSetCallback m_SetCallback;
    cOBOption* m_pOptions[MAX_OPTIONS] = {};
    int m_NumOptions = 0;
};
