#pragma once

// The widgets behind the windows of forms: a plain window, and a dialog for framed ones.
//
// Each holds a pointer back to its peer, cleared when the peer goes, so late events go
// nowhere.

#include "runtime/core/platform.h"

#include <QDialog>
#include <QPixmap>
#include <QWidget>

namespace rt::qt {

class Pictures;

// What a window tells its peer beside the layer's events: where the window manager put it.
class PlacementEvents {
public:
    // The first paint after the first show: the window manager has placed the window.
    virtual void firstPainted() = 0;
    // The window is at another place, whoever moved it.
    virtual void moved() = 0;

protected:
    ~PlacementEvents() = default;
};

template <class Base>
class FormWindow : public Base {
public:
    explicit FormWindow(detail::WindowEvents* events)
        : m_events(events)
    {
    }
    void detach()
    {
        m_events = nullptr;
        m_peer = nullptr;
    }
    detail::WindowEvents* events() const { return m_events; }
    void setPeer(PlacementEvents* peer) { m_peer = peer; }
    void setPicture(Pictures* pictures, const char* id)
    {
        m_pictures = pictures;
        m_pictureId = id;
    }
    // Frees the native window: the next show makes a new one, which the window manager
    // places as a new window.
    void dropNativeWindow() { this->destroy(); }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    detail::WindowEvents* m_events;
    PlacementEvents* m_peer = nullptr;
    Pictures* m_pictures = nullptr;
    const char* m_pictureId = nullptr;
    QPixmap m_picture; // at the window's device-pixel ratio
};

using PlainWindow = FormWindow<QWidget>;

class DialogWindow final : public FormWindow<QDialog> {
public:
    using FormWindow<QDialog>::FormWindow;

protected:
    // Escape: the cancel button's click, not a close.
    void reject() override;
};

// The widget's own events when it is one of those windows; null for any other widget.
detail::WindowEvents* eventsOf(QWidget* widget);
// FormWindow's detach and dropNativeWindow, for either kind.
void detachWindow(QWidget* window);
void dropNativeWindow(QWidget* window);

}
