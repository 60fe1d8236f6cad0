#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/gstats/gbucket.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"

bucketset_t g_buckets = nullptr;

BucketFunc bucketfuncs[7] = {BucketSet, BucketAdd, BucketSub, BucketMult, BucketDiv, BucketConcat, BucketAvg};

namespace {

constexpr unsigned kBuckets = 32;

unsigned BucketHash(const char* name)
{
    unsigned hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        hash = hash * 31u + static_cast<unsigned>(std::tolower(*p));
    return hash % kBuckets;
}

bool BucketCompare(const char* a, const char* b) { return _stricmp(a, b) == 0; }

void BucketFree(bucket_s* bucket)
{
    NetRuntimeOnlineKitFree(bucket->name);
    if (bucket->type == bt_string)
        NetRuntimeOnlineKitFree(bucket->vals.sval);
    NetRuntimeOnlineKitFree(bucket);
}

bucketset_t resolve(bucketset_t set) { return set ? set : g_buckets; }

bucket_s* DoFind(bucketset_t set, const char* name)
{
    set = resolve(set);
    if (!set || !name)
        return nullptr;
    for (bucket_s* b = set->buckets[BucketHash(name)]; b; b = b->next)
        if (BucketCompare(b->name, name))
            return b;
    return nullptr;
}

void* DoGet(bucket_s* bucket)
{
    if (!bucket)
        return nullptr;
    if (bucket->type == bt_int)
        return &bucket->vals.ival;
    if (bucket->type == bt_float)
        return &bucket->vals.fval;
    return bucket->vals.sval;
}

// Backslashes would end the name or value early on the wire.
char* copyText(const char* text)
{
    if (!text)
        return nullptr;
    char* copy = goastrdup(text);
    if (copy)
        for (char* p = copy; *p; ++p)
            if (*p == '\\')
                *p = '/';
    return copy;
}

void* DoSet(bucket_s* bucket, void* value)
{
    if (bucket->type == bt_int)
        bucket->vals.ival = *static_cast<int*>(value);
    else if (bucket->type == bt_float)
        bucket->vals.fval = *static_cast<double*>(value);
    else {
        NetRuntimeOnlineKitFree(bucket->vals.sval);
        bucket->vals.sval = copyText(static_cast<const char*>(value));
    }
    return DoGet(bucket);
}

int wrapInt(int64_t value) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

void* concat(bucket_s* bucket, const char* text)
{
    if (!text)
        return DoGet(bucket);
    size_t oldLength = bucket->vals.sval ? std::strlen(bucket->vals.sval) : 0;
    size_t addLength = std::strlen(text);
    char* joined = static_cast<char*>(NetRuntimeOnlineKitMalloc(static_cast<unsigned int>(oldLength + addLength + 1)));
    if (!joined)
        return DoGet(bucket);
    if (oldLength)
        std::memcpy(joined, bucket->vals.sval, oldLength);
    std::memcpy(joined + oldLength, text, addLength + 1);
    for (char* p = joined + oldLength; *p; ++p)
        if (*p == '\\')
            *p = '/';
    NetRuntimeOnlineKitFree(bucket->vals.sval);
    bucket->vals.sval = joined;
    return DoGet(bucket);
}

}  // namespace

bucket_s* BucketFind(bucketset_t set, const char* name) { return DoFind(set, name); }

bucketset_t NewBucketSet()
{
    bucketset_t set = static_cast<bucketset_t>(NetRuntimeOnlineKitMalloc(sizeof(bucketset_s)));
    if (!set)
        return nullptr;
    std::memset(set, 0, sizeof *set);
    g_buckets = set;
    return set;
}

void FreeBucketSet(bucketset_t set)
{
    set = resolve(set);
    if (!set)
        return;
    for (unsigned i = 0; i < kBuckets; ++i) {
        bucket_s* b = set->buckets[i];
        while (b) {
            bucket_s* next = b->next;
            BucketFree(b);
            b = next;
        }
    }
    if (g_buckets == set)
        g_buckets = nullptr;
    NetRuntimeOnlineKitFree(set);
}

void* BucketNew(bucketset_t set, const char* name, bucket_type type, void* initialvalue)
{
    set = resolve(set);
    if (!set || !name)
        return nullptr;
    unsigned hash = BucketHash(name);
    bucket_s** link = &set->buckets[hash];
    while (*link) {
        if (BucketCompare((*link)->name, name)) {
            bucket_s* old = *link;
            *link = old->next;
            BucketFree(old);
            continue;
        }
        link = &(*link)->next;
    }
    bucket_s* bucket = static_cast<bucket_s*>(NetRuntimeOnlineKitMalloc(sizeof(bucket_s)));
    if (!bucket)
        return nullptr;
    std::memset(bucket, 0, sizeof *bucket);
    bucket->name = goastrdup(name);
    if (!bucket->name) {
        NetRuntimeOnlineKitFree(bucket);
        return nullptr;
    }
    bucket->type = type;
    *link = bucket;
    void* stored = initialvalue ? DoSet(bucket, initialvalue) : DoGet(bucket);
    bucket->nvals = 1;
    return stored;
}

void* BucketSet(bucketset_t set, const char* name, void* value)
{
    bucket_s* b = DoFind(set, name);
    if (!b)
        return nullptr;
    b->nvals = 0;
    return DoSet(b, value);
}

void* BucketAdd(bucketset_t set, const char* name, void* value)
{
    bucket_s* b = DoFind(set, name);
    if (!b)
        return nullptr;
    if (b->type == bt_int)
        b->vals.ival = wrapInt(static_cast<int64_t>(b->vals.ival) + *static_cast<int*>(value));
    else if (b->type == bt_float)
        b->vals.fval += *static_cast<double*>(value);
    else
        return concat(b, static_cast<const char*>(value));
    return DoGet(b);
}

void* BucketSub(bucketset_t set, const char* name, void* value)
{
    bucket_s* b = DoFind(set, name);
    if (!b)
        return nullptr;
    if (b->type == bt_int)
        b->vals.ival = wrapInt(static_cast<int64_t>(b->vals.ival) - *static_cast<int*>(value));
    else if (b->type == bt_float)
        b->vals.fval -= *static_cast<double*>(value);
    return DoGet(b);
}

void* BucketMult(bucketset_t set, const char* name, void* value)
{
    bucket_s* b = DoFind(set, name);
    if (!b)
        return nullptr;
    if (b->type == bt_int)
        b->vals.ival = wrapInt(static_cast<int64_t>(b->vals.ival) * *static_cast<int*>(value));
    else if (b->type == bt_float)
        b->vals.fval *= *static_cast<double*>(value);
    return DoGet(b);
}

void* BucketDiv(bucketset_t set, const char* name, void* value)
{
    bucket_s* b = DoFind(set, name);
    if (!b)
        return nullptr;
    if (b->type == bt_int) {
        int divisor = *static_cast<int*>(value);
        if (divisor != 0)
            b->vals.ival = wrapInt(static_cast<int64_t>(b->vals.ival) / divisor);
    } else if (b->type == bt_float) {
        b->vals.fval /= *static_cast<double*>(value);
    }
    return DoGet(b);
}

void* BucketConcat(bucketset_t set, const char* name, void* value)
{
    bucket_s* b = DoFind(set, name);
    if (!b)
        return nullptr;
    if (b->type == bt_string)
        return concat(b, static_cast<const char*>(value));
    return DoGet(b);
}

void* BucketAvg(bucketset_t set, const char* name, void* value)
{
    bucket_s* b = DoFind(set, name);
    if (!b)
        return nullptr;
    if (b->type == bt_int) {
        int64_t sum = wrapInt(static_cast<int64_t>(b->vals.ival) * b->nvals) + static_cast<int64_t>(*static_cast<int*>(value));
        b->vals.ival = wrapInt(wrapInt(sum) / (static_cast<int64_t>(b->nvals) + 1));
        ++b->nvals;
    } else if (b->type == bt_float) {
        b->vals.fval = (b->vals.fval * b->nvals + *static_cast<double*>(value)) / (b->nvals + 1);
        ++b->nvals;
    }
    return DoGet(b);
}

int* bint(int value)
{
    static int s_value;
    s_value = value;
    return &s_value;
}

double* bfloat(double value)
{
    static double s_value;
    s_value = value;
    return &s_value;
}

namespace {

bool DumpMap(dumpdata_s* dump, const bucket_s* bucket)
{
    // "%f" of the largest double is some 320 characters.
    char number[400];
    const char* value = number;
    if (bucket->type == bt_int)
        std::snprintf(number, sizeof number, "%d", bucket->vals.ival);
    else if (bucket->type == bt_float)
        std::snprintf(number, sizeof number, "%f", bucket->vals.fval);
    else
        value = bucket->vals.sval ? bucket->vals.sval : "";
    size_t need = std::strlen(bucket->name) + 3 + dump->len + std::strlen(value);
    if (need >= dump->maxlen) {
        size_t capacity = dump->maxlen ? dump->maxlen : need * 2;
        while (need >= capacity)
            capacity *= 2;
        char* grown = static_cast<char*>(NetRuntimeOnlineKitRealloc(dump->data, static_cast<unsigned int>(capacity)));
        if (!grown)
            return false;
        dump->data = grown;
        dump->maxlen = static_cast<unsigned int>(capacity);
    }
    int written = std::snprintf(dump->data + dump->len, dump->maxlen - dump->len, "\\%s\\%s", bucket->name, value);
    if (written > 0)
        dump->len += static_cast<unsigned int>(written);
    return true;
}

}  // namespace

char* DumpBucketSet(bucketset_t set)
{
    set = resolve(set);
    dumpdata_s dump{nullptr, 128, 0};
    dump.data = static_cast<char*>(NetRuntimeOnlineKitMalloc(dump.maxlen));
    if (!dump.data)
        return nullptr;
    dump.data[0] = '\0';
    if (!set)
        return dump.data;
    for (unsigned i = 0; i < kBuckets; ++i)
        for (const bucket_s* b = set->buckets[i]; b; b = b->next)
            if (!DumpMap(&dump, b))
                return dump.data;
    return dump.data;
}
