/*
 * Gives the display an IAccessible by wrapping the edit's standard accessible object. answer()
 * loads the system libraries and that object on the first WM_GETOBJECT, then hands this object out
 * through LresultFromObject. Almost every IAccessible and IDispatch call is passed on to the
 * edit's object. The exceptions are the name of the object itself, its state and the two setters.
 * The forwarding methods rely on edit, which is set before this object is ever handed out.
 */
#include "window/win32/display_accessible.h"

#include <cwchar>

namespace {

// CHILDID_SELF in a VT_I4 variant means the object itself rather than one of its children; any
// other variant goes to the edit's object as a child.
bool isSelf(const VARIANT &child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// A library from the system's own folder, never one of the same name beside the program.
HMODULE systemLibrary(const wchar_t *name)
{
    wchar_t path[MAX_PATH];
    // GetSystemDirectoryW returns 0 on failure, the length without the null when the path fits,
    // and the needed size when it does not; the next check rejects that last case too.
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    // There must be room for the backslash, the name and the terminating null: a 19-character
    // directory and a 9-character name need 19 + 1 + 9 = 29 characters, which is below 260.
    if (length == 0 || length + 1 + wcslen(name) >= MAX_PATH)
        return nullptr;
    path[length] = L'\\';
    wcscpy(path + length + 1, name);
    // A full path makes LoadLibraryW skip its search order.
    return LoadLibraryW(path);
}

// A function of a system library, loaded if need be; null where it is missing.
template <typename Function>
Function systemFunction(const wchar_t *library, const char *name)
{
    HMODULE module = systemLibrary(library);
    // The cast passes through a plain function pointer on its way from GetProcAddress's result to
    // the wanted type. A missing library or export gives null.
    return module ? reinterpret_cast<Function>(
                        reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                  : nullptr;
}

} // namespace

LRESULT DisplayAccessible::answer(HWND display, WPARAM wParam)
{
    // Everything is loaded on the first request only. If loading fails, 0 is returned, the caller
    // falls back to the edit's own handling, and the next request tries again.
    if (!edit && !load(display))
        return 0;
    // LresultFromObject takes a reference to this object, which is counted in references.
    return lresultFromObject(IID_IAccessible, wParam, this);
}

// COM for this thread, the edit's own accessible object and the calls that hand ours out.
bool DisplayAccessible::load(HWND display)
{
    // All four functions must be found before anything is initialised, so a missing library leaves
    // COM alone and edit null.
    const auto coInitializeEx =
        systemFunction<CoInitializeExFunction>(L"ole32.dll", "CoInitializeEx");
    const auto createStdAccessibleObject = systemFunction<CreateStdAccessibleObjectFunction>(
        L"oleacc.dll", "CreateStdAccessibleObject");
    lresultFromObject = systemFunction<LresultFromObjectFunction>(L"oleacc.dll", "LresultFromObject");
    sysAllocString = systemFunction<SysAllocStringFunction>(L"oleaut32.dll", "SysAllocString");
    if (!coInitializeEx || !createStdAccessibleObject || !lresultFromObject || !sysAllocString)
        return false;
    // The result is not used; only the creation below decides whether loading succeeded.
    coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Success needs exactly S_OK. The object created here is held through edit until close()
    // releases it.
    return createStdAccessibleObject(display, OBJID_CLIENT, IID_IAccessible,
                                     reinterpret_cast<void **>(&edit)) == S_OK;
}

void DisplayAccessible::close()
{
    // Releases the reference the creation gave. Setting edit to null makes a later answer() load
    // again.
    if (edit)
        edit->Release();
    edit = nullptr;
}

HRESULT DisplayAccessible::QueryInterface(REFIID id, void **object)
{
    if (!object)
        return E_POINTER;
    // IAccessible derives from IDispatch and IUnknown, so all three resolve to the same pointer.
    if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
        *object = static_cast<IAccessible *>(this);
        AddRef();
        return S_OK;
    }
    // The window behind the object, and its children, as the edit's object tells them.
    if (edit && (id == IID_IOleWindow || id == IID_IEnumVARIANT))
        return edit->QueryInterface(id, object);
    *object = nullptr;
    // Every other interface is refused, with the out pointer cleared as COM requires.
    return E_NOINTERFACE;
}

// The object lives as long as the window; clients' references only count.
ULONG DisplayAccessible::AddRef()
{
    return ++references;
}

ULONG DisplayAccessible::Release()
{
    return --references;
}

HRESULT DisplayAccessible::GetTypeInfoCount(UINT *count)
{
    // IDispatch calls are answered for this object as the edit's object would answer them.
    return edit->GetTypeInfoCount(count);
}

HRESULT DisplayAccessible::GetTypeInfo(UINT index, LCID locale, ITypeInfo **info)
{
    return edit->GetTypeInfo(index, locale, info);
}

HRESULT DisplayAccessible::GetIDsOfNames(REFIID id, LPOLESTR *names, UINT count, LCID locale,
                                         DISPID *ids)
{
    return edit->GetIDsOfNames(id, names, count, locale, ids);
}

HRESULT DisplayAccessible::Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                  DISPPARAMS *parameters, VARIANT *result, EXCEPINFO *exception,
                                  UINT *argumentError)
{
    return edit->Invoke(member, id, locale, flags, parameters, result, exception, argumentError);
}

HRESULT DisplayAccessible::get_accParent(IDispatch **parent)
{
    return edit->get_accParent(parent);
}

HRESULT DisplayAccessible::get_accChildCount(long *count)
{
    return edit->get_accChildCount(count);
}

HRESULT DisplayAccessible::get_accChild(VARIANT child, IDispatch **object)
{
    return edit->get_accChild(child, object);
}

HRESULT DisplayAccessible::get_accName(VARIANT child, BSTR *text)
{
    if (!text)
        return E_POINTER;
    // Names of children, if the edit's object reports any, still come from that object.
    if (!isSelf(child))
        return edit->get_accName(child, text);
    *text = sysAllocString(name.get());
    // A null string is reported as E_OUTOFMEMORY; on success the client owns the BSTR.
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT DisplayAccessible::get_accValue(VARIANT child, BSTR *text)
{
    return edit->get_accValue(child, text);
}

HRESULT DisplayAccessible::get_accDescription(VARIANT child, BSTR *text)
{
    return edit->get_accDescription(child, text);
}

HRESULT DisplayAccessible::get_accRole(VARIANT child, VARIANT *role)
{
    return edit->get_accRole(child, role);
}

// Only the program writes the display, and what it shows is there to be read: read-only, not
// unavailable.
HRESULT DisplayAccessible::get_accState(VARIANT child, VARIANT *state)
{
    const HRESULT result = edit->get_accState(child, state);
    // The state is changed only when the edit's object succeeded for the object itself and gave a
    // plain bit mask. For example, UNAVAILABLE | FOCUSABLE becomes READONLY | FOCUSABLE.
    if (result == S_OK && isSelf(child) && state->vt == VT_I4)
        state->lVal = (state->lVal & ~STATE_SYSTEM_UNAVAILABLE) | STATE_SYSTEM_READONLY;
    return result;
}

HRESULT DisplayAccessible::get_accHelp(VARIANT child, BSTR *text)
{
    return edit->get_accHelp(child, text);
}

HRESULT DisplayAccessible::get_accHelpTopic(BSTR *file, VARIANT child, long *topic)
{
    return edit->get_accHelpTopic(file, child, topic);
}

HRESULT DisplayAccessible::get_accKeyboardShortcut(VARIANT child, BSTR *text)
{
    return edit->get_accKeyboardShortcut(child, text);
}

HRESULT DisplayAccessible::get_accFocus(VARIANT *child)
{
    return edit->get_accFocus(child);
}

HRESULT DisplayAccessible::get_accSelection(VARIANT *children)
{
    return edit->get_accSelection(children);
}

HRESULT DisplayAccessible::get_accDefaultAction(VARIANT child, BSTR *text)
{
    return edit->get_accDefaultAction(child, text);
}

HRESULT DisplayAccessible::accSelect(long flags, VARIANT child)
{
    return edit->accSelect(flags, child);
}

HRESULT DisplayAccessible::accLocation(long *left, long *top, long *width, long *height,
                                       VARIANT child)
{
    return edit->accLocation(left, top, width, height, child);
}

HRESULT DisplayAccessible::accNavigate(long direction, VARIANT start, VARIANT *end)
{
    return edit->accNavigate(direction, start, end);
}

HRESULT DisplayAccessible::accHitTest(long left, long top, VARIANT *child)
{
    return edit->accHitTest(left, top, child);
}

HRESULT DisplayAccessible::accDoDefaultAction(VARIANT child)
{
    return edit->accDoDefaultAction(child);
}

HRESULT DisplayAccessible::put_accName(VARIANT, BSTR)
{
    // The name is fixed at construction, and clients cannot set it.
    return E_NOTIMPL;
}

// Only the program sets the display's text.
HRESULT DisplayAccessible::put_accValue(VARIANT, BSTR)
{
    return E_ACCESSDENIED;
}
