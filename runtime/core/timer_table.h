#pragma once

// The deadlines of the layer's timers, whatever reads the time. Every timer ticks on its
// own grid: started at t with interval i, it is due at t + i, t + 2i, ... A tick that
// comes late fires once and the next is due at the next point of the grid, so lateness
// never adds up into a slower rate and a stall never brings a burst of ticks. Of the
// ticks due at once, the earliest fires first, ties in creation order.

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace rt::detail {

class TimerTable {
public:
    // A timer's slot in the low half, how many timers had that slot before in the high
    // half: an id is never reused, though a removed timer's slot is.
    using Id = uint64_t;
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    // A stopped timer. Creation order is the order of the calls, or, where a caller made
    // its timers before it adds them, the order it gives.
    Id add(std::function<void()> fire);
    Id add(std::function<void()> fire, uint64_t created);
    void remove(Id id);
    // The next tick one interval (> 0) after now, then on that grid.
    void start(Id id, int64_t now, int64_t interval);
    void stop(Id id);
    bool active(Id id) const;

    // The earliest deadline of a running timer, kNever when none runs.
    int64_t next() const { return m_queue.empty() ? kNever : m_queue.front().due; }
    bool due(int64_t now) const { return next() <= now; }
    // The latest deadline no later than `limit`, kNever when none is: a loop that wakes
    // then serves in one wake-up every tick due by then.
    int64_t latestBy(int64_t limit) const;

    // Fires one due tick: the earliest, ties in creation order. Its next deadline is set
    // before the handler runs, which may start, stop, add or remove any timer, its own
    // included. Returns false when none was due.
    bool fireOne(int64_t now);

    // One pass: fires the due ticks one by one, reading the time after each, until none
    // is due or the ticks have taken the budget since the pass began. `end` is the time
    // last read; `behind` says that ticks were still due when the budget ran out, so that
    // the loop takes the input waiting before it fires them.
    struct Pass {
        int64_t end;
        bool behind;
    };
    template <class Now>
    Pass fireDue(Now&& now, int64_t budget)
    {
        const int64_t start = now();
        int64_t t = start;
        while (fireOne(t)) {
            t = now();
            if (t - start >= budget)
                return { t, due(t) };
        }
        return { t, false };
    }

private:
    static constexpr uint32_t kStopped = std::numeric_limits<uint32_t>::max();
    struct Entry {
        uint64_t created = 0;
        // The order of adding: the last tie-break.
        uint64_t added = 0;
        int64_t interval = 0;
        uint32_t generation = 0;
        // Its place in the queue while it runs: its deadline is its key's.
        uint32_t queued = kStopped;
        // Handlers of this timer running now (a handler's box may fire it again); a timer
        // removed meanwhile gives back its slot when the last one returns.
        int firing = 0;
        bool live = false;
    };
    // A running timer in the queue: a binary heap, earliest first, ties in creation
    // order, then in the order of adding. The keys are copied here so that a tick reads
    // one small array, not every timer's entry.
    struct Key {
        int64_t due;
        uint64_t created;
        uint64_t added;
        uint32_t slot;
        bool operator<(const Key& other) const
        {
            return std::tie(due, created, added) < std::tie(other.due, other.created, other.added);
        }
    };
    // The slot of a timer not removed, or kStopped.
    uint32_t slotOf(Id id) const;
    void release(uint32_t slot);
    void enqueue(uint32_t slot, int64_t due);
    void dequeue(uint32_t slot);
    void place(size_t at, const Key& key);
    void rise(size_t at);
    void sink(size_t at);
    // latestBy in the heap below a node: only nodes due by the limit are read further.
    int64_t latestBelow(size_t at, int64_t limit, int64_t latest) const;

    std::vector<Entry> m_entries;
    // A deque, so that a handler runs in place while the handlers it calls add timers.
    std::deque<std::function<void()>> m_handlers;
    std::vector<uint32_t> m_free;
    std::vector<Key> m_queue;
    uint64_t m_added = 0;
    uint64_t m_created = 0;
};

}
