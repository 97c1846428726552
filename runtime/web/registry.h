#pragma once

// The page's windows and controls by the ids the page knows them by: the page's events
// find them here, and a closed one is no longer found.

#include <unordered_map>

namespace rt::web {

class WebControl;
class WebWindow;

class Registry {
public:
    int nextId() { return ++m_lastId; }

    void add(int id, WebWindow& window) { m_windows[id] = &window; }
    void add(int id, WebControl& control) { m_controls[id] = &control; }
    void forgetWindow(int id) { m_windows.erase(id); }
    void forgetControl(int id) { m_controls.erase(id); }
    WebWindow* window(int id) const;
    WebControl* control(int id) const;

private:
    std::unordered_map<int, WebWindow*> m_windows;
    std::unordered_map<int, WebControl*> m_controls;
    int m_lastId = 0;
};

inline WebWindow* Registry::window(int id) const
{
    auto found = m_windows.find(id);
    return found == m_windows.end() ? nullptr : found->second;
}

inline WebControl* Registry::control(int id) const
{
    auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

}
