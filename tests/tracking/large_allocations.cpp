/*
 * Tallies large heap requests per thread. The replaced allocation functions pass each requested
 * size to note(), which raises a thread-local tally while a LargeAllocationCount is alive on that
 * thread. The threshold and the on/off flag are shared by the whole thread, so counters on one
 * thread must not overlap.
 */
#include "large_allocations.h"

#include <cerrno>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_NO_ALLOCATION_COUNTING 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
#define QUORVEX_NO_ALLOCATION_COUNTING 1
#endif

namespace quorvex::test {
namespace {

// Thread-local, in the program itself: reading them allocates nothing.
thread_local std::size_t tMinBytes = 0;
thread_local bool tCounting = false;
thread_local long tLarge = 0;

// Runs before the request is forwarded, so one that then fails is counted too. Nothing calls it
// when the replacements are compiled out.
[[maybe_unused]] void note(std::size_t bytes) {
    if (tCounting && bytes >= tMinBytes) {
        ++tLarge;
    }
}

}  // namespace

#ifdef QUORVEX_NO_ALLOCATION_COUNTING

// Here count() stays 0 whatever is allocated, so a test must ask this before trusting a zero.
bool largeAllocationCountingAvailable() {
    return false;
}

#else

bool largeAllocationCountingAvailable() {
    return true;
}

}  // namespace quorvex::test

// glibc's allocator under its internal names; free stays glibc's own.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept {
    quorvex::test::note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    quorvex::test::note(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
    // Counts the whole new size, not the growth, even if the block stays in place.
    quorvex::test::note(size);
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    quorvex::test::note(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    quorvex::test::note(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    quorvex::test::note(size);
    // A power of two shares no bit with its predecessor: 32 & 31 is 0, but 24 & 23 is 16, so 24 is
    // refused.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}
}

namespace quorvex::test {

#endif

// The tally is never reset; count() subtracts this starting value.
LargeAllocationCount::LargeAllocationCount(std::size_t minBytes) : start_(tLarge) {
    tMinBytes = minBytes;
    tCounting = true;
}

LargeAllocationCount::~LargeAllocationCount() {
    tCounting = false;
}

long LargeAllocationCount::count() const {
    return tLarge - start_;
}

}  // namespace quorvex::test
