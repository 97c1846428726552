#pragma once

// The deadlines of the layer's timers, whatever reads the time. Every timer ticks on its
// own grid: started at t with interval i, it is due at t + i, t + 2i, ... A tick that
// comes late fires once and the next is due at the next point of the grid, so lateness
// never adds up into a slower rate and a stall never brings a burst of ticks. Of the
// ticks due at once, the earliest fires first, ties in creation order.

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>

namespace rt::detail {

class TimerTable {
public:
    using Id = uint32_t;
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    // A stopped timer; ids are never reused. Creation order is the order of the calls,
    // or, where a caller made its timers before it adds them, the order it gives.
    Id add(std::function<void()> fire);
    Id add(std::function<void()> fire, uint64_t created);
    void remove(Id id);
    // The next tick one interval (> 0) after now, then on that grid.
    void start(Id id, int64_t now, int64_t interval);
    void stop(Id id);
    bool active(Id id) const;

    // The earliest deadline of a running timer, kNever when none runs.
    int64_t next() const;
    bool due(int64_t now) const { return next() <= now; }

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
    struct Entry {
        uint64_t created;
        std::function<void()> fire;
        bool active = false;
        int64_t interval = 0;
        int64_t due = 0;
        // Handlers of this timer running now (a handler's box may fire it again), and
        // whether it was removed meanwhile: it is erased when the last one returns.
        int firing = 0;
        bool removed = false;
    };
    // A running timer's place in the queue: earliest first, ties in creation order, then
    // in the order of adding.
    struct Key {
        int64_t due;
        uint64_t created;
        Id id;
        bool operator<(const Key& other) const
        {
            return std::tie(due, created, id) < std::tie(other.due, other.created, other.id);
        }
    };
    static Key keyOf(Id id, const Entry& entry) { return { entry.due, entry.created, id }; }
    // The entry of a timer not removed, or null.
    Entry* find(Id id);
    const Entry* find(Id id) const;

    // Node-based: an entry stays in place while its handler adds timers.
    std::unordered_map<Id, Entry> m_entries;
    // The running timers, so that the next is found without looking at every timer.
    std::set<Key> m_queue;
    Id m_nextId = 1;
    uint64_t m_created = 0;
};

}
