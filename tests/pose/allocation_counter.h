// Counts the heap allocations the calling thread makes between start and
// stop. The test program replaces the C allocation functions with counting
// forwarders to glibc's own; operator new and OpenCV's buffers both end in
// them. Not available under AddressSanitizer, which owns those functions.
#pragma once

namespace quorvex::test {

bool allocationCountingAvailable();

class AllocationCount {
  public:
    AllocationCount();  // starts counting on this thread
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Allocations since construction.
    long count() const;

  private:
    long start_;
};

}  // namespace quorvex::test
