#pragma once

// The layer without a start-up window, for a program that makes its windows itself and
// runs its own event loop (the sprite benchmark).

#include <functional>
#include <memory>

namespace rt {

namespace detail {
class Runtime;
}

class Host {
public:
    struct Options {
        // Sprite windows made like any other window, where the back end has a faster
        // path for them.
        bool spritesAsWidgets = false;
    };

    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs code of the program as a handler of the layer.
    void dispatch(const std::function<void()>& handler);
    bool ended() const;
    // Runs the back end's event loop until End; returns the exit status.
    int exec();

private:
    std::unique_ptr<detail::Runtime> m_runtime;
};

}
