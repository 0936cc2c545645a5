/*
 * Counts heap allocations by standing in for the C allocation functions: each replacement reports
 * the requested size to note(), then forwards to glibc. The running total, threshold and switch
 * are per thread, so other threads do not disturb a count. Where the replacements are compiled out
 * the total stays at zero, so ask allocationCountingAvailable() before relying on count().
 */
#include "allocation_counter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_NO_ALLOCATION_COUNTING 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
#define QUORVEX_NO_ALLOCATION_COUNTING 1
#endif

namespace quorvex::testing {
namespace {

// Thread-local, in the program itself: reading them allocates nothing.
thread_local std::size_t tMinBytes = 0;
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

[[maybe_unused]] void note(std::size_t bytes) {
    if (tCounting && bytes >= tMinBytes) {
        ++tAllocations;
    }
}

}  // namespace

#ifdef QUORVEX_NO_ALLOCATION_COUNTING

bool allocationCountingAvailable() {
    return false;
}

#else

bool allocationCountingAvailable() {
    return true;
}

}  // namespace quorvex::testing

// glibc's allocator under its internal names; free stays glibc's own.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size) noexcept {
    quorvex::testing::note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    quorvex::testing::note(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
    quorvex::testing::note(size);
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    quorvex::testing::note(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    quorvex::testing::note(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    quorvex::testing::note(size);
    // The alignment must be a power of two: 24 & 23 is 16, so 24 is refused, while 32 & 31 is 0. A
    // refused call has already been noted.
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

namespace quorvex::testing {

#endif

// Remembering the total avoids resetting it. The threshold and switch are shared by all objects on
// the thread, so keep one alive at a time: destroying either stops counting for both.
AllocationCount::AllocationCount(std::size_t minBytes) : start_(tAllocations) {
    tMinBytes = minBytes;
    tCounting = true;
}

AllocationCount::~AllocationCount() {
    tCounting = false;
}

long AllocationCount::count() const {
    return tAllocations - start_;
}

}  // namespace quorvex::testing
