#pragma once

// The functions of the face's script (face.js) that its C++ side calls, and those it
// calls back. Windows and controls are named by the web back end's ids; texts go as
// UTF-16 code units with their length.

#include <cstdint>

extern "C" {

void mvt_start();
void mvt_process();
// queued: the input waits until mvt_process, as a busy program's input waits.
void mvt_press(int queued, const char* key, const char* code, int keyCode, int shift, int control);
void mvt_character(int queued, const char16_t* text, int length);
void mvt_commit(int queued, const char16_t* text, int length);
void mvt_set_clipboard(const char16_t* text, int length);
void mvt_focus(int queued, int control);
void mvt_focus_window(int queued, int window);
// button: 0 left, 2 right.
void mvt_click(int queued, double x, double y, int button, int twice);
int mvt_control_centre(int control, double* xy);
void mvt_pointer_to(int queued, double x, double y);
void mvt_close(int queued, int window);
// what: 1 shown, 2 enabled, 3 focused.
int mvt_control_state(int control, int what);
// kind 0 a control's text, 1 a window's title, 2 the clipboard's text (id unused); the
// result is freed with free().
char16_t* mvt_shown_text(int kind, int id, int* length);
// kind 0 a window's client area, 1 its frame, 2 a control in its window.
int mvt_rect(int kind, int id, int* rect);
int mvt_window_shown(int window);
void mvt_box_accept();

// Called by the script.
void mvt_window_changed(int window, int shown, double x, double y);
void mvt_box_up(const char16_t* title, int titleLength, const char16_t* text, int textLength, int style, int seen);
void mvt_box_gone();
}
