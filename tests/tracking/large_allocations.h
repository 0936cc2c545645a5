// Counts the heap allocations of at least a given size that the calling
// thread makes between construction and count(). The test program replaces
// the C allocation functions with counting forwarders to glibc's own;
// operator new and OpenCV's buffers both end in them. Not available under
// AddressSanitizer, which owns those functions.
#pragma once

#include <cstddef>

namespace quorvex::test {

bool largeAllocationCountingAvailable();

class LargeAllocationCount {
  public:
    explicit LargeAllocationCount(std::size_t minBytes);  // starts counting on this thread
    ~LargeAllocationCount();
    LargeAllocationCount(const LargeAllocationCount&) = delete;
    LargeAllocationCount& operator=(const LargeAllocationCount&) = delete;

    // Allocations of at least minBytes since construction.
    long count() const;

  private:
    long start_;
};

}  // namespace quorvex::test
