// The room pictures of the accuracy table tracked in order, as one sequence
// (in_order_bench.cpp: the BM_MarkerTrackerInOrder cases).
#pragma once

namespace quorvex {
namespace bench {

// The sample of scenes the cases track (tracking_bench's --sample K; 0 by
// default). Before the first case runs.
void setInOrderSample(int sample);

}  // namespace bench
}  // namespace quorvex
