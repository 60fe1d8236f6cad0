/*
 * Steps settings and shows them as text or as a bar. The list finds a widget by its id, lets it
 * step itself and passes the new value to the set callback if the step succeeded. Loading runs the
 * other way: InitializeOptions pulls each value from the get callback into its widget. Selectors
 * and counters work on an index from 0 and wrap round, while sliders stop at their bounds.
 */
#include "Global/src/fe/objects/OBOption.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEString.h"
#include "bWare/inc/bPrintf.h"

namespace {

void ShowText(FEString* text, const char* label)
{
    if (text != nullptr)
        text->SetString(label != nullptr ? label : "");
}

// Selectors and counters step round: past the last value to the first and
// below the first to the last.
int Wrapped(int value, int count)
{
    // With a count of 3, index 2 steps up to 3 and becomes 0, and 0 steps down to -1 and becomes
    // 2. A count of 0 gives 0 both ways.
    if (value >= count)
        return 0;
    if (value < 0)
        return count > 0 ? count - 1 : 0;
    return value;
}

}  // namespace

cOBOptionStringSelector::cOBOptionStringSelector(int id, FEString* text, const char* const* labels)
    : cOBOption(id), m_pFeString(text), m_Strings(), m_NumStrings(0), m_CurString(0)
{
    for (int i = 0; labels != nullptr && labels[i] != nullptr; ++i) {
        if (m_NumStrings >= MAX_STRINGS) {
            std::fprintf(stderr, "Error: you've used more than %d arguments.\n", MAX_STRINGS);
            break;
        }
        // The widget owns its copies, so the caller's array need not outlive the constructor.
        char* copy = new char[LABEL_SIZE];
        bSNPrintf(copy, LABEL_SIZE, "%s", labels[i]);
        m_Strings[m_NumStrings++] = copy;
    }
}

cOBOptionStringSelector::~cOBOptionStringSelector()
{
    for (int i = 0; i < m_NumStrings; ++i)
        delete[] m_Strings[i];
}

bool cOBOptionStringSelector::Inc()
{
    SetCurrentValue(Wrapped(m_CurString + 1, m_NumStrings));
    return true;
}

bool cOBOptionStringSelector::Dec()
{
    SetCurrentValue(Wrapped(m_CurString - 1, m_NumStrings));
    return true;
}

void cOBOptionStringSelector::SetCurrentValue(int value)
{
    // An index out of range is stored but leaves the old label on show; the next Inc or Dec wraps
    // it back into range.
    m_CurString = value;
    if (value >= 0 && value < m_NumStrings)
        ShowText(m_pFeString, m_Strings[value]);
}

cOBOptionBoolean::cOBOptionBoolean(int id, FEString* text, const char* offLabel, const char* onLabel)
    : cOBOptionBoolean(id, text, tLabels{{offLabel, onLabel, nullptr}})
{
}

cOBOptionBoolean::cOBOptionBoolean(int id, FEString* text, const tLabels& labels)
    : cOBOptionStringSelector(id, text, labels.list)
{
}

cOBCounter::cOBCounter(int id, FEString* text, int numValues, int minOffset, const char* minLabel)
    : cOBOption(id), m_pFeString(text), m_MinOffset(minOffset), m_szMin(minLabel), m_NumStrings(numValues),
      m_CurString(0)
{
}

bool cOBCounter::Inc()
{
    SetCurrentValue(Wrapped(m_CurString + 1, m_NumStrings));
    return true;
}

bool cOBCounter::Dec()
{
    SetCurrentValue(Wrapped(m_CurString - 1, m_NumStrings));
    return true;
}

void cOBCounter::SetCurrentValue(int value)
{
    m_CurString = value;
    // A negative value would print as a number the counter never offers.
    if (value < 0 || value >= m_NumStrings)
        return;
    if (value == 0 && m_szMin != nullptr) {
        ShowText(m_pFeString, m_szMin);
        return;
    }
    // The index stays the value and only the text is shifted: index 2 with an offset of 5 prints
    // 7.
    char number[16];
    bSNPrintf(number, sizeof number, "%d", value + m_MinOffset);
    ShowText(m_pFeString, number);
}

cOBOptionSlider::cOBOptionSlider(int id, const char* packageName, const char* imageName, int min, int max, int step)
    : cOBOption(id), m_Slider(imageName, packageName, 0.0f, 1.0f, min, max, false), m_Min(min), m_Max(max),
      m_Step(step), m_Current(0)
{
}

bool cOBOptionSlider::Inc()
{
    // At the bound the answer is false, so the list does not call the set callback.
    if (m_Current >= m_Max)
        return false;
    SetCurrentValue(m_Current + m_Step);
    return true;
}

bool cOBOptionSlider::Dec()
{
    if (m_Current <= m_Min)
        return false;
    SetCurrentValue(m_Current - m_Step);
    return true;
}

void cOBOptionSlider::SetCurrentValue(int value)
{
    m_Current = value;
    // The int argument picks the overload that works in min to max; a float would be taken in the
    // 0 to 1 range.
    m_Slider.Set(value);
}

cOBOptionList::~cOBOptionList()
{
    RemoveAllOptions();
}

bool cOBOptionList::AddOption(cOBOption* option)
{
    if (option == nullptr)
        return false;
    if (m_NumOptions >= MAX_OPTIONS) {
        // The list owns the widget even when it refuses it, so the caller must not use the pointer
        // after this.
        delete option;
        return false;
    }
    m_pOptions[m_NumOptions++] = option;
    return true;
}

cOBOption* cOBOptionList::FindOption(int id)
{
    // The first match wins, so a second widget with the same id is never reached by id.
    for (int i = 0; i < m_NumOptions; ++i)
        if (m_pOptions[i]->m_Id == id)
            return m_pOptions[i];
    return nullptr;
}

void cOBOptionList::IncOption(int id)
{
    cOBOption* option = FindOption(id);
    if (option != nullptr && option->Inc() && m_SetCallback != nullptr)
        m_SetCallback(id, option->GetCurrentValue());
}

void cOBOptionList::DecOption(int id)
{
    cOBOption* option = FindOption(id);
    if (option != nullptr && option->Dec() && m_SetCallback != nullptr)
        m_SetCallback(id, option->GetCurrentValue());
}

void cOBOptionList::InitializeOptions()
{
    if (m_GetCallback == nullptr)
        return;
    // The set callback is not called here, so loading does not write the settings back.
    for (int i = 0; i < m_NumOptions; ++i)
        m_pOptions[i]->SetCurrentValue(m_GetCallback(m_pOptions[i]->m_Id));
}

void cOBOptionList::RemoveAllOptions()
{
    for (int i = 0; i < m_NumOptions; ++i) {
        delete m_pOptions[i];
        m_pOptions[i] = nullptr;
    }
    m_NumOptions = 0;
}
