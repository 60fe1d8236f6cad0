/*
 * Provides a growable array that copies fixed-size elements by value, and a hash table built from
 * such arrays, one per bucket. A table operation hashes the element or key to pick a bucket, then
 * searches that bucket in order with the compare function. Lookups return pointers into the
 * array's own storage, which hold only until that array is changed or freed. An optional free
 * function releases what an element owns when it is deleted, replaced or freed with its container.
 */
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/common/darray.h"

#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

// The first count slots of data are in use, and count does not exceed capacity; both are in
// elements, not bytes.
struct DArrayImplementation {
    int elementSize;
    int growBy;
    int count;
    int capacity;
    ArrayElementFreeFn freeElement;
    char* data;
};

// The number of buckets is fixed at creation, so elements are not rehashed as the table fills.
struct HashTableImplementation {
    int numBuckets;
    TableHashFn hash;
    TableCompareFn compare;
    DArray* buckets;
};

DArray ArrayNew(int elementSize, int growBy, ArrayElementFreeFn freeElement)
{
    if (elementSize <= 0)
        return nullptr;
    auto* array = static_cast<DArray>(NetRuntimeOnlineKitMalloc(sizeof(DArrayImplementation)));
    if (!array)
        return nullptr;
    array->elementSize = elementSize;
    // A step of zero or less would keep the array from growing, so 8 takes its place. Storage is
    // first allocated by the first append.
    array->growBy = growBy > 0 ? growBy : 8;
    array->count = 0;
    array->capacity = 0;
    array->freeElement = freeElement;
    array->data = nullptr;
    return array;
}

void ArrayFree(DArray array)
{
    if (!array)
        return;
    // The free function receives the address of the slot, not the value in it: for an array of
    // pointers, that is a pointer to a pointer.
    if (array->freeElement)
        for (int i = 0; i < array->count; ++i)
            array->freeElement(ArrayNth(array, i));
    NetRuntimeOnlineKitFree(array->data);
    NetRuntimeOnlineKitFree(array);
}

int ArrayLength(DArray array) { return array ? array->count : 0; }

void* ArrayNth(DArray array, int index)
{
    // An index of -1 gives null, which lets TableLookup pass on a failed search unchecked.
    if (!array || index < 0 || index >= array->count)
        return nullptr;
    return array->data + static_cast<size_t>(index) * static_cast<size_t>(array->elementSize);
}

bool ArrayAppend(DArray array, const void* element)
{
    if (!array)
        return false;
    // Capacity grows by a fixed step: with growBy 4 it goes 0, 4, 8. The element must not lie in
    // this array, because growing may move the storage before the copy.
    if (array->count == array->capacity) {
        const int capacity = array->capacity + array->growBy;
        void* grown = NetRuntimeOnlineKitRealloc(array->data,
                                                 static_cast<unsigned int>(capacity) * static_cast<unsigned int>(array->elementSize));
        if (!grown)
            return false;
        array->data = static_cast<char*>(grown);
        array->capacity = capacity;
    }
    std::memcpy(array->data + static_cast<size_t>(array->count) * static_cast<size_t>(array->elementSize), element,
                static_cast<size_t>(array->elementSize));
    ++array->count;
    return true;
}

// Takes the element out without calling the free function, so what it owns passes to the caller.
// Order is kept: removing index 1 of 5 moves three elements down.
void ArrayRemoveAt(DArray array, int index)
{
    if (!ArrayNth(array, index))
        return;
    const size_t size = static_cast<size_t>(array->elementSize);
    std::memmove(array->data + static_cast<size_t>(index) * size, array->data + static_cast<size_t>(index + 1) * size,
                 static_cast<size_t>(array->count - index - 1) * size);
    --array->count;
}

void ArrayDeleteAt(DArray array, int index)
{
    void* element = ArrayNth(array, index);
    if (!element)
        return;
    // Must run before the removal, which overwrites the slot.
    if (array->freeElement)
        array->freeElement(element);
    ArrayRemoveAt(array, index);
}

// Returns the first match at or after from, or -1; passing the last result plus one continues the
// search. The key is the first argument to compare.
int ArraySearch(DArray array, const void* key, ArrayCompareFn compare, int from)
{
    for (int i = from < 0 ? 0 : from; i < ArrayLength(array); ++i)
        if (compare(key, ArrayNth(array, i)) == 0)
            return i;
    return -1;
}

// Stops as soon as map returns false. The map function must not remove the current element, or the
// next one slides into its place and is passed over.
void ArrayMap(DArray array, ArrayMapFn map, void* clientData)
{
    for (int i = 0; i < ArrayLength(array); ++i)
        if (!map(ArrayNth(array, i), clientData))
            return;
}

HashTable TableNew(int elementSize, int numBuckets, TableHashFn hash, TableCompareFn compare,
                   ArrayElementFreeFn freeElement)
{
    if (numBuckets <= 0)
        return nullptr;
    auto* table = static_cast<HashTable>(NetRuntimeOnlineKitMalloc(sizeof(HashTableImplementation)));
    if (!table)
        return nullptr;
    table->numBuckets = numBuckets;
    table->hash = hash;
    table->compare = compare;
    table->buckets = static_cast<DArray*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(sizeof(DArray) * numBuckets)));
    if (!table->buckets) {
        NetRuntimeOnlineKitFree(table);
        return nullptr;
    }
    for (int i = 0; i < numBuckets; ++i) {
        table->buckets[i] = ArrayNew(elementSize, 4, freeElement);
        if (!table->buckets[i]) {
            // Frees the buckets made before the failed one, so a failure leaves nothing allocated.
            for (int j = 0; j < i; ++j)
                ArrayFree(table->buckets[j]);
            NetRuntimeOnlineKitFree(table->buckets);
            NetRuntimeOnlineKitFree(table);
            return nullptr;
        }
    }
    return table;
}

void TableFree(HashTable table)
{
    if (!table)
        return;
    for (int i = 0; i < table->numBuckets; ++i)
        ArrayFree(table->buckets[i]);
    NetRuntimeOnlineKitFree(table->buckets);
    NetRuntimeOnlineKitFree(table);
}

int TableCount(HashTable table)
{
    int count = 0;
    for (int i = 0; table && i < table->numBuckets; ++i)
        count += ArrayLength(table->buckets[i]);
    return count;
}

namespace {

DArray bucketOf(HashTable table, const void* element)
{
    int index = table->hash(element, table->numBuckets);
    // A hash out of range goes to bucket 0. Entering and looking up share this rule, so such
    // elements are still found.
    if (index < 0 || index >= table->numBuckets)
        index = 0;
    return table->buckets[index];
}

int findIn(HashTable table, DArray bucket, const void* key)
{
    for (int i = 0; i < ArrayLength(bucket); ++i)
        if (table->compare(key, ArrayNth(bucket, i)) == 0)
            return i;
    return -1;
}

}  // namespace

bool TableEnter(HashTable table, const void* element)
{
    if (!table)
        return false;
    DArray bucket = bucketOf(table, element);
    const int index = findIn(table, bucket, element);
    // An equal element is replaced in its slot, so the table holds one per key. The old one is
    // freed first, so the new one must not share anything it owns.
    if (index >= 0) {
        if (bucket->freeElement)
            bucket->freeElement(ArrayNth(bucket, index));
        std::memcpy(ArrayNth(bucket, index), element, static_cast<size_t>(bucket->elementSize));
        return true;
    }
    // If this fails, nothing was stored and the caller still owns what the element holds.
    return ArrayAppend(bucket, element);
}

// The key goes to the same hash and compare functions as stored elements, so it must have the
// layout they read.
void* TableLookup(HashTable table, const void* key)
{
    if (!table)
        return nullptr;
    DArray bucket = bucketOf(table, key);
    return ArrayNth(bucket, findIn(table, bucket, key));
}

bool TableRemove(HashTable table, const void* key)
{
    if (!table)
        return false;
    DArray bucket = bucketOf(table, key);
    const int index = findIn(table, bucket, key);
    if (index < 0)
        return false;
    // Also calls the free function on the element, unlike ArrayRemoveAt.
    ArrayDeleteAt(bucket, index);
    return true;
}

// Goes bucket by bucket, so the order follows the hash and not the order of entry. A false from
// map ends the whole walk, not just the current bucket.
void TableMap(HashTable table, ArrayMapFn map, void* clientData)
{
    for (int i = 0; table && i < table->numBuckets; ++i) {
        DArray bucket = table->buckets[i];
        for (int j = 0; j < ArrayLength(bucket); ++j)
            if (!map(ArrayNth(bucket, j), clientData))
                return;
    }
}
