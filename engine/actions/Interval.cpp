#include "engine/actions/Interval.h"

namespace engine {
namespace {
// Sums of 1/60 drift by a few ulps; an action due now must end now.
constexpr double kEpsilon = 1e-7;
} // namespace

double IntervalAction::step(double dt) {
    if (done_)
        return dt;
    elapsed_ += dt;
    if (elapsed_ + kEpsilon >= duration_) {
        double left = elapsed_ - duration_;
        elapsed_ = duration_;
        done_ = true;
        update(1.0f);
        return left > 0 ? left : 0;
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

} // namespace engine
