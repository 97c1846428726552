#pragma once

// The native windows and controls behind the layer's forms. Each holds a pointer back to
// its form or control, cleared when the form is unloaded so late events go nowhere.

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace rt::detail {

class FormImpl;
class ControlImpl;

template<class Base>
class FormWindow : public Base {
public:
    explicit FormWindow(FormImpl* form)
        : m_form(form)
    {
    }
    void detach() { m_form = nullptr; }
    void setPicture(const QPixmap& picture) { m_picture = picture; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    FormImpl* m_form;
    QPixmap m_picture;
};

using PlainWindow = FormWindow<QWidget>;

class DialogWindow final : public FormWindow<QDialog> {
public:
    using FormWindow<QDialog>::FormWindow;

protected:
    // Escape: the cancel button's click, not a close.
    void reject() override;
};

class ClickLabel final : public QLabel {
public:
    explicit ClickLabel(ControlImpl* control, QWidget* parent)
        : QLabel(parent)
        , m_control(control)
    {
    }
    void detach() { m_control = nullptr; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ControlImpl* m_control;
};

// The decoded picture of a resource, one copy however many windows show it.
const QPixmap& picture(const char* resource);

void detachWindow(QWidget* window);

}
