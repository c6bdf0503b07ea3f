// The page's script dialog as a dialog box built in memory (no resource of its own): the message,
// the origin it is from, a text field for a prompt, and its buttons. The dialog manager's own loop
// gives it the keyboard (Tab, Enter, Escape); the owner is enabled again as soon as the box shows,
// so the box is owned but not modal.
#include "platform/win32/win32_script_dialog.hpp"

#include <algorithm>
#include <vector>

namespace shell::platform::win32 {
namespace {

constexpr WORD kMessageId = 1000;
constexpr WORD kFromId = 1001;
constexpr WORD kTextId = 1002;
constexpr WORD kStopId = 1003;
constexpr UINT kOwnerUsable = WM_APP + 40;

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

// A dialog template, written word by word as the dialog manager reads it.
class Template {
 public:
  void dialog(DWORD style, WORD items, short cx, short cy) {
    add_dword(style);
    add_dword(0);  // extended style
    words_.push_back(items);
    add_rect(0, 0, cx, cy);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the default class
    words_.push_back(0);  // no title (set when it shows)
    words_.push_back(9);  // the font's size, in points
    add_text(L"Segoe UI");
  }
  void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD window_class,
            const wchar_t* text) {
    if (words_.size() % 2 != 0) words_.push_back(0);  // each item on a DWORD boundary
    add_dword(style | WS_CHILD | WS_VISIBLE);
    add_dword(0);
    add_rect(x, y, cx, cy);
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(window_class);
    add_text(text);
    words_.push_back(0);  // no creation data
  }
  [[nodiscard]] const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void add_dword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void add_rect(short x, short y, short cx, short cy) {
    for (short v : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(v));
  }
  void add_text(const wchar_t* text) {
    for (const wchar_t* c = text; *c != 0; ++c) words_.push_back(static_cast<WORD>(*c));
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

struct Showing {
  const ScriptDialogText* text;
  HWND owner;
  ScriptDialogAnswer answer;
};

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* showing = reinterpret_cast<Showing*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      showing = reinterpret_cast<Showing*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      SetWindowTextW(dialog, showing->text->title.c_str());
      SetDlgItemTextW(dialog, kMessageId, showing->text->message.c_str());
      SetDlgItemTextW(dialog, kFromId, showing->text->from.c_str());
      if (showing->text->prompt) {
        SetDlgItemTextW(dialog, kTextId, showing->text->text.c_str());
        SendDlgItemMessageW(dialog, kTextId, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, kTextId));
      } else {
        SetFocus(GetDlgItem(dialog, showing->text->leaving ? IDCANCEL : IDOK));
      }
      // The dialog manager disables the owner once the box exists: enabled again right after.
      PostMessageW(dialog, kOwnerUsable, 0, 0);
      return FALSE;  // the focus is set
    }
    case kOwnerUsable:
      if (showing != nullptr && showing->owner != nullptr) EnableWindow(showing->owner, TRUE);
      return TRUE;
    case WM_COMMAND: {
      const WORD id = LOWORD(wparam);
      if (showing == nullptr || (id != IDOK && id != IDCANCEL && id != kStopId)) return FALSE;
      if (id == IDOK) {
        showing->answer.choice = ScriptDialogChoice::ok;
        if (showing->text->prompt) {
          const int length = GetWindowTextLengthW(GetDlgItem(dialog, kTextId));
          std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
          GetDlgItemTextW(dialog, kTextId, text.data(), length + 1);
          text.resize(static_cast<std::size_t>(std::max(length, 0)));
          showing->answer.text = std::move(text);
        }
      } else {
        showing->answer.choice = id == kStopId ? ScriptDialogChoice::stop : ScriptDialogChoice::cancel;
      }
      EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

ScriptDialogAnswer show_script_dialog(HWND owner, const ScriptDialogText& text) {
  // Laid out in dialog units: the message (taller for more lines), where it is from, the text
  // field, and the buttons along the bottom right.
  const short width = 260;
  const auto lines = static_cast<short>(std::clamp<std::size_t>(
      static_cast<std::size_t>(std::count(text.message.begin(), text.message.end(), L'\n')) + 1 +
          text.message.size() / 60,
      1, 12));
  short y = 7;
  const short message_height = static_cast<short>(lines * 9);
  std::vector<std::pair<const wchar_t*, WORD>> buttons;
  if (text.offer_stop) buttons.emplace_back(L"&Stop this page's dialogs", kStopId);
  if (text.cancel) buttons.emplace_back(L"&Cancel", static_cast<WORD>(IDCANCEL));
  buttons.emplace_back(text.leaving ? L"&Leave" : L"&OK", static_cast<WORD>(IDOK));
  Template t;
  const short text_y = static_cast<short>(y + message_height + 4 + 10 + 4);
  const short buttons_y = static_cast<short>(text.prompt ? text_y + 14 + 7 : text_y + 3);
  t.dialog(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
           static_cast<WORD>(2 + (text.prompt ? 1 : 0) + buttons.size()), width,
           static_cast<short>(buttons_y + 14 + 7));
  t.item(SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 7, y, width - 14, message_height, kMessageId, kStaticClass,
         L"");
  y = static_cast<short>(y + message_height + 4);
  t.item(SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 7, y, width - 14, 10, kFromId, kStaticClass, L"");
  if (text.prompt) {
    t.item(ES_AUTOHSCROLL | ES_LEFT | WS_BORDER | WS_TABSTOP, 7, text_y, width - 14, 14, kTextId, kEditClass,
           L"");
  }
  // Right-aligned, made from left to right (the Tab order).
  short x = width - 7 + 4;
  for (const auto& [label, id] : buttons) x = static_cast<short>(x - (id == kStopId ? 100 : 50) - 4);
  for (const auto& [label, id] : buttons) {
    const short button_width = id == kStopId ? 100 : 50;
    const bool default_button = id == (text.leaving ? IDCANCEL : IDOK);
    t.item((default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, x, buttons_y, button_width, 14,
           id, kButtonClass, label);
    x = static_cast<short>(x + button_width + 4);
  }
  Showing showing{&text, owner, {}};
  const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, &procedure,
                                                 reinterpret_cast<LPARAM>(&showing));
  if (result <= 0) return {};  // not shown, or its owner went: dismissed
  return showing.answer;
}

}  // namespace shell::platform::win32
