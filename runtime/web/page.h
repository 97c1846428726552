#pragma once

// The functions of page.js that the back end calls: the page's elements, its screen, its
// timer and its boxes. Texts go as UTF-16 code units with their length; windows and
// controls are named by the back end's own ids.

#include <cstdint>

extern "C" {

// The dialog frame's border and caption bar, in CSS pixels.
void mv_page_start(int border, int caption);
int mv_screen_width();
int mv_screen_height();
int mv_decimal_separator();
// A picture of the program (its file's bytes), shown cropped to the given rectangle.
void mv_picture(int index, const uint8_t* data, int size, const char* type, int x, int y, int width, int height);

// icon and picture: indexes of mv_picture, -1 none.
void mv_window_create(int id, int kind, const char16_t* caption, int length, int controlBox, int icon, int picture);
void mv_window_caption(int id, const char16_t* caption, int length);
// The window's outer top-left and its client size; left to the page unless placed.
void mv_window_geometry(int id, int x, int y, int width, int height, int placed);
void mv_window_show(int id, int shown);
void mv_window_destroy(int id);

void mv_control_create(
    int window, int id, int kind, int x, int y, int width, int height, int flags, const char* font, int points);
void mv_control_text(int id, const char16_t* text, int length);
void mv_control_enabled(int id, int enabled);
void mv_control_visible(int id, int visible);
void mv_control_focus(int id);
void mv_control_destroy(int id);

// The one browser timer of the layer: calls mv_timer_fired after `delay` ms; below 0 none.
void mv_timer_arm(double delay);

void mv_box_open(const char16_t* title, int titleLength, const char16_t* text, int textLength, int icon, int owner);
// Waits until the box on top closes (1) or `timeout` ms pass (0); the program sleeps
// meanwhile and the page runs. Of the press that closed it: 1 a key, 2 a button, its
// code and the time of the press.
int mv_box_wait(double timeout, int* device, int* code, double* time);
// Takes the box on top away without an answer (the program ended meanwhile).
void mv_box_close();

// The program has ended: every window is gone; the page offers to start again.
void mv_end(int status);
}
