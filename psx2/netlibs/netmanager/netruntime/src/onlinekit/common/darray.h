// The online service clients' generic containers: a dynamic array of
// fixed-size elements and a hash table with a fixed number of buckets, both
// over the kit's allocation hooks. A failed allocation is returned, never
// fatal.
#pragma once

struct DArrayImplementation;
using DArray = DArrayImplementation*;
using ArrayElementFreeFn = void (*)(void* element);
using ArrayCompareFn = int (*)(const void* key, const void* element);
// Returns false to stop the walk.
using ArrayMapFn = bool (*)(void* element, void* clientData);

// Null when memory runs out.
DArray ArrayNew(int elementSize, int growBy, ArrayElementFreeFn freeElement);
void ArrayFree(DArray array);
int ArrayLength(DArray array);
void* ArrayNth(DArray array, int index);
// Copies the element to the end; false when the array cannot grow.
bool ArrayAppend(DArray array, const void* element);
// Frees the element (through the free function) and closes the gap.
void ArrayDeleteAt(DArray array, int index);
// Closes the gap without freeing the element.
void ArrayRemoveAt(DArray array, int index);
// The index of the first element from `from` on that compares equal, or -1.
int ArraySearch(DArray array, const void* key, ArrayCompareFn compare, int from);
void ArrayMap(DArray array, ArrayMapFn map, void* clientData);

struct HashTableImplementation;
using HashTable = HashTableImplementation*;
using TableHashFn = int (*)(const void* element, int numBuckets);
using TableCompareFn = int (*)(const void* a, const void* b);

HashTable TableNew(int elementSize, int numBuckets, TableHashFn hash, TableCompareFn compare,
                   ArrayElementFreeFn freeElement);
void TableFree(HashTable table);
int TableCount(HashTable table);
// Enters a copy; an equal element already present is freed and replaced.
bool TableEnter(HashTable table, const void* element);
void* TableLookup(HashTable table, const void* key);
// Frees and removes the equal element; false when there is none.
bool TableRemove(HashTable table, const void* key);
// Bucket by bucket, each in the order of entering.
void TableMap(HashTable table, ArrayMapFn map, void* clientData);
