/*
 * Declares the main window object, which keeps each control's window handle, font and brush in
 * three arrays of form::controlCount slots, so one index names the same control in all three. The
 * static procedures are the entry points Win32 calls, and handle and the on* handlers do the work
 * for one instance.
 */
#pragma once

#include "window/form_description.h"
#include "window/win32/display_accessible.h"

#include <windows.h>

#include <array>

// The main window, built from the form description. It lives as long as its window.
class Form1 {
public:
    // Registers the window class and creates the window with its controls, not yet shown.
    HWND create(HINSTANCE instance);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK displayProc(HWND display, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK numberButtonProc(HWND button, UINT message, WPARAM wParam,
                                             LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void onCreate();
    void onLoad();
    void onActivate();
    void onDeactivate();
    LRESULT onGetDefaultId() const;
    void onClick(int id);
    void onDrawItem(const DRAWITEMSTRUCT &item) const;
    HBRUSH onControlColour(HDC dc, HWND control) const;
    void onDisplayPaint(HWND display) const;
    void onDisplayTextChanged(HWND display) const;
    LRESULT onDisplayObjectRequest(HWND display, WPARAM wParam, LPARAM lParam);
    void onDpiChanged(int newDpi, const RECT &suggested);
    void onDestroy();
    void onNumberClick(int value);

    HWND makeControl(std::size_t index);
    void subclass(HWND control, WNDPROC procedure, WNDPROC &original);
    void makeFonts();
    void deleteFonts(const std::array<HFONT, form::controlCount> &made) const;
    void makeBrushes();
    void deleteBrushes() const;
    void fitClientArea();
    void layOut() const;
    // Converts a length in twips to pixels at the dpi held in the object.
    int pixels(int twips) const;
    int indexOf(HWND control) const;

    HWND window = nullptr;
    // Pixels per inch used for layout. It starts at 96.
    int dpi = 96;
    // Every slot starts null, as do the font and brush slots below.
    std::array<HWND, form::controlCount> controls{};
    std::array<HFONT, form::controlCount> controlFonts{};
    std::array<HBRUSH, form::controlCount> controlBrushes{};
    WNDPROC frameDefault = nullptr;
    WNDPROC displayDefault = nullptr;
    WNDPROC numberButtonDefault = nullptr;
    // The control to give the focus back to. It is null until one is recorded.
    HWND focused = nullptr;
    // Built with the display's name taken from the form description.
    DisplayAccessible displayAccessible{form::display.name};
};
