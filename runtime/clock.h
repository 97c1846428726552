#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

namespace rt::detail {

// One timer as a clock sees it.
struct TimerSlot {
    std::function<void()> fire;
    uint64_t order = 0; // creation order, which breaks ties between due ticks
    bool active = false;
    int32_t interval = 0;
    int64_t due = 0; // manual clock only
    QTimer* qtimer = nullptr; // real clock only
};

// Where timers tick. start() means: the next tick one interval from now, then one
// interval after each tick.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void start(TimerSlot& slot, int32_t interval) = 0;
    virtual void stop(TimerSlot& slot) = 0;
    virtual void forget(TimerSlot& slot) = 0;
};

// The real clock: one precise Qt timer for each slot.
class RealClock final : public Clock {
public:
    ~RealClock() override;
    void start(TimerSlot& slot, int32_t interval) override;
    void stop(TimerSlot& slot) override;
    void forget(TimerSlot& slot) override;
};

// A clock that moves only when told; advancing fires every due tick in time order,
// one at a time, ties in creation order.
class ManualClock final : public Clock {
public:
    void start(TimerSlot& slot, int32_t interval) override;
    void stop(TimerSlot& slot) override;
    void forget(TimerSlot& slot) override;

    int64_t now() const { return m_now; }
    void advance(int64_t milliseconds);

private:
    int64_t m_now = 0;
    std::vector<TimerSlot*> m_slots;
};

}
