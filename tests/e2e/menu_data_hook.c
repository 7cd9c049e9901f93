/* A hook that the accessibility test sets into Nomiku's thread, as a screen reader's helper
 * library runs inside the program it reads: asked with the registered message kAskMessage on an
 * open menu's window, it writes the item data of the menu's items (addresses in the program)
 * into the shared memory kDataName: the count, then one address per item. */
#include <windows.h>

static const wchar_t kAskMessage[] = L"NomikuE2eMenuItemData";
static const wchar_t kDataName[] = L"NomikuE2eMenuItemData";
enum { kMaxItems = 16 };

__declspec(dllexport) LRESULT CALLBACK MenuDataHook(int code, WPARAM wparam, LPARAM lparam) {
  const CWPSTRUCT* sent = (const CWPSTRUCT*)lparam;
  if (code == HC_ACTION && sent && sent->message == RegisterWindowMessageW(kAskMessage)) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kDataName);
    ULONG64* out = mapping ? (ULONG64*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : NULL;
    if (out) {
      HMENU menu = (HMENU)SendMessageW(sent->hwnd, MN_GETHMENU, 0, 0);
      int count = menu ? GetMenuItemCount(menu) : 0;
      int i;
      if (count > kMaxItems) count = kMaxItems;
      out[0] = count > 0 ? (ULONG64)count : 0;
      for (i = 0; i < count; ++i) {
        MENUITEMINFOW item;
        ZeroMemory(&item, sizeof(item));
        item.cbSize = sizeof(item);
        item.fMask = MIIM_DATA;
        out[1 + i] = GetMenuItemInfoW(menu, (UINT)i, TRUE, &item) ? (ULONG64)item.dwItemData : 0;
      }
      UnmapViewOfFile(out);
    }
    if (mapping) CloseHandle(mapping);
  }
  return CallNextHookEx(NULL, code, wparam, lparam);
}
