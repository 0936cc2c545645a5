// Counts the heap allocations of at least a given size (any size by default)
// that the calling thread makes between construction and count(). A test
// program that links it replaces the C allocation functions with counting
// forwarders to glibc's own; operator new and OpenCV's buffers both end in
// them. Not available under AddressSanitizer, which owns those functions.
#pragma once

#include <cstddef>

namespace quorvex::testing {

bool allocationCountingAvailable();

class AllocationCount {
  public:
    // Starts counting on this thread the allocations of at least minBytes.
    explicit AllocationCount(std::size_t minBytes = 0);
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Counted allocations since construction.
    long count() const;

  private:
    long start_;
};

}  // namespace quorvex::testing
