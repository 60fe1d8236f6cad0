// Buckets: the named statistics of one reported game, each an integer, a
// float or a text changed by a small set of operations, written out as one
// text of backslash-separated names and values.
#pragma once

enum bucket_type { bt_int = 0, bt_float = 1, bt_string = 2 };

struct bucket_s {
    char* name;
    bucket_type type;
    int nvals;
    union {
        int ival;
        double fval;
        char* sval;
    } vals;
    bucket_s* next;  // chain of its hash bucket, in insertion order
};

struct bucketset_s {
    bucket_s* buckets[32];
};
typedef bucketset_s* bucketset_t;

struct dumpdata_s {
    char* data;
    unsigned int maxlen;
    unsigned int len;
};

// The set made last; operations given a null set use it.
extern bucketset_t g_buckets;

typedef void* (*BucketFunc)(bucketset_t set, const char* name, void* value);
// BucketSet, BucketAdd, BucketSub, BucketMult, BucketDiv, BucketConcat, BucketAvg.
extern BucketFunc bucketfuncs[7];
enum { bo_set = 0, bo_add, bo_sub, bo_mult, bo_div, bo_concat, bo_avg };

bucketset_t NewBucketSet();
void FreeBucketSet(bucketset_t set);
void* BucketNew(bucketset_t set, const char* name, bucket_type type, void* initialvalue);
void* BucketSet(bucketset_t set, const char* name, void* value);
void* BucketAdd(bucketset_t set, const char* name, void* value);
void* BucketSub(bucketset_t set, const char* name, void* value);
void* BucketMult(bucketset_t set, const char* name, void* value);
void* BucketDiv(bucketset_t set, const char* name, void* value);
void* BucketConcat(bucketset_t set, const char* name, void* value);
void* BucketAvg(bucketset_t set, const char* name, void* value);
// A pointer to one static holding the value (shared by every call).
int* bint(int value);
double* bfloat(double value);
// Every bucket as "\name\value" (the caller frees the text with the online
// kit's free); null when nothing could be allocated.
char* DumpBucketSet(bucketset_t set);
// The bucket of that name, or null.
bucket_s* BucketFind(bucketset_t set, const char* name);
