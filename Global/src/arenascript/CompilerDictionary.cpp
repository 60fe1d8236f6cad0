/*
 * Keeps the names an arena script can refer to in one fixed array, in the order they were added.
 * Adding hands out running numbers per kind from ResourceNum, and lookups walk the array from the
 * start, so the earlier of two equal entries wins. Callers get pointers into the array itself;
 * Clear lets those slots be reused, so no such pointer should be kept across it.
 */
#include "Global/src/arenascript/CompilerDictionary.h"

#include <cstring>

void cCompilerDictionary::Clear()
{
    for (int i = 0; i < m_nCount; ++i)
        m_CompilerDictionaryArr[i].Name.Clear();
    m_nCount = 0;
    // With the mark at the table's full size, Find searches all entries until SealBuiltIns sets it
    // again.
    m_nBuiltIns = kMaxEntries;
    for (int32_t& n : ResourceNum)
        n = 0;
}

cCompilerDictionaryEntry* cCompilerDictionary::AddCompilerEntry(const char* name, tResourceType type, int position)
{
    if (m_nCount >= kMaxEntries)
        return nullptr;
    cCompilerDictionaryEntry& entry = m_CompilerDictionaryArr[m_nCount++];
    entry.Name.Set(name);
    entry.EntryType = type;
    // An explicit position leaves the kind's counter untouched.
    if (position == -1)
        position = ResourceNum[type]++;
    entry.PositionInResourceArr = position;
    entry.ObjectEntry = tObjectEntry{};
    if (type == rtObject) {
        entry.ObjectEntry.AboveIce = 1;
        entry.ObjectEntry.NonTransparentSide = 1;
        entry.ObjectEntry.SolidObject = 1;
        entry.ObjectEntry.AnimateInReplay = 1;
    }
    return &entry;
}

cCompilerDictionaryEntry* cCompilerDictionary::AddObjectsGroup(const char* name, int arraySize, int listSize,
                                                               int basePos)
{
    // Passing the number explicitly keeps AddCompilerEntry from advancing the counter by one; the
    // whole block is reserved below instead. With the counter at 5, a 3 x 2 group gets number 5
    // and the next object gets 11.
    cCompilerDictionaryEntry* entry = AddCompilerEntry(name, rtObject, ResourceNum[rtObject]);
    if (entry == nullptr)
        return nullptr;
    ResourceNum[rtObject] += arraySize * listSize;
    entry->ObjectEntry.ArraySize = arraySize;
    entry->ObjectEntry.ListSize = listSize;
    entry->ObjectEntry.BasePos = basePos;
    return entry;
}

cCompilerDictionaryEntry* cCompilerDictionary::Find(const char* name, tResourceType type)
{
    const bool builtIn = type == rtKeyword || type == rtFunction || type == rtCommand;
    const int end = builtIn && m_nBuiltIns < m_nCount ? m_nBuiltIns : m_nCount;
    for (int i = 0; i < end; ++i) {
        cCompilerDictionaryEntry& entry = m_CompilerDictionaryArr[i];
        if (entry.EntryType == type && std::strcmp(entry.Name.s, name) == 0)
            return &entry;
    }
    return nullptr;
}

const cCompilerDictionaryEntry* cCompilerDictionary::Find(const char* name, tResourceType type) const
{
    return const_cast<cCompilerDictionary*>(this)->Find(name, type);
}

const cCompilerDictionaryEntry* cCompilerDictionary::FindAny(const char* name) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (std::strcmp(m_CompilerDictionaryArr[i].Name.s, name) == 0)
            return &m_CompilerDictionaryArr[i];
    return nullptr;
}
