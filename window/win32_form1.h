/*
 * Declares the main window object, which only windowProc constructs, through the private
 * constructor, when the window is created. It owns the fonts and brushes it makes through
 * GdiObject caches, while the per-control arrays hold handles into those caches or to system
 * brushes, so one index names a control everywhere.
 */
#pragma once

#include "window/form_description.h"

#include <windows.h>

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

// The main window, built from the form description.
class Form1 {
public:
    // Registers the window class and creates the window with its controls, not yet shown.
    static HWND create(HINSTANCE instance);

private:
    // Deleter that hands the handle to DeleteObject. unique_ptr never calls it for null.
    struct DeleteGdiObject {
        void operator()(void *object) const { DeleteObject(object); }
    };
    // HFONT and HBRUSH are pointer types, so the unique_ptr stores the handle itself and deletes
    // it with DeleteObject.
    template <typename Handle>
    using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, DeleteGdiObject>;

    explicit Form1(HWND window);

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Subclass procedure signature: the final argument carries the Form1 pointer set when the
    // subclass is installed.
    static LRESULT CALLBACK frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR form);
    static LRESULT CALLBACK displayProc(HWND display, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR form);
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
    void onDestroy();
    void onNumberClick(int value);

    HWND makeControl(std::size_t index);
    HFONT fontFor(const form::Font &font);
    HBRUSH brushFor(const form::Colour &colour);
    int indexOf(HWND control) const;

    // Set once in the constructor.
    HWND window;
    int dpi;
    std::array<HWND, form::controlCount> controls{};
    // Non-owning copies of handles held in fonts. The same holds for brushes below, or they are
    // system brushes.
    std::array<HFONT, form::controlCount> controlFonts{};
    std::array<HBRUSH, form::controlCount> controlBrushes{};
    // One entry per distinct font description. Deleted when the Form1 is deleted at WM_NCDESTROY.
    std::vector<std::pair<form::Font, GdiObject<HFONT>>> fonts;
    std::vector<std::pair<COLORREF, GdiObject<HBRUSH>>> brushes;
    // The form's control that last had the focus when the window was deactivated.
    HWND focused = nullptr;
};
