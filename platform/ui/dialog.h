// CDialog: dialogs from templates, in place of the framework's CDialog and
// DialogBox/CreateDialog.
//
// A dialog class derives from CDialog with its template id, overrides
// OnInitDialog, OnOK, OnCancel and DoDataExchange as needed, and routes its
// controls' commands and notifications through a message map (message_map.h):
//
//   class CDemoDlg : public CDialog {
//    public:
//     CDemoDlg() : CDialog(IDD_DEMO) {}
//     std::string name_;
//    protected:
//     BOOL OnInitDialog() override;
//     void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, IDC_NAME, name_); }
//     const MessageMap* GetMessageMap() const override;
//   };
//
// DoModal makes the window and its controls from the template, sends
// WM_INITDIALOG (OnInitDialog, whose base runs UpdateData(FALSE)), shows the
// dialog and runs a nested message loop on the calling thread until EndDialog;
// it then destroys the window and answers EndDialog's result. The base OnOK
// runs UpdateData(TRUE) and ends with IDOK only when validation passed;
// OnCancel ends with IDCANCEL; the close box sends IDCANCEL (ignored while the
// Cancel button is disabled). Focus and keys follow the dialog manager's rules
// (internal/dialog_keys.h): when OnInitDialog answers TRUE the first tab stop
// gets focus unless the handler focused a control; Tab, Shift+Tab, arrows in
// a group, Space, Return (the focused push button, else the default one:
// SetDefID, IDOK when none), Escape (IDCANCEL) and "&" mnemonics.
//
// DoModal answers -1 when the template is missing or a control of the
// template cannot be made (for example an "ActiveX" slot whose class cannot
// be created; control_host.h hosts such controls); OnInitDialog then never
// runs. A WM_QUIT met by the loop ends it
// with -1 and is posted again for the outer loop.
//
// Place: a top-level dialog first stands at its template's place counted
// from its owner's client origin (DS_CENTER: centred in the screen's work
// area), kept inside the work area. One that WM_INITDIALOG left hidden and
// in place, with no owner or a disabled one (every modal dialog), is then
// centred on its owner, else on the work area (CWnd::CenterWindow).
//
// Modeless: Create makes and initialises the window and shows it when the
// template has WS_VISIBLE; the owner calls DestroyWindow when done.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/resources.h"
#include "platform/ui/window_kind.h"
#include "platform/ui/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  // A template held by the caller (it must outlive the dialog's window).
  explicit CDialog(const DialogResource* dialog_template, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual INT_PTR DoModal();
  BOOL Create(UINT template_id, CWnd* parent = nullptr);
  BOOL CreateIndirect(const DialogResource* dialog_template, CWnd* parent = nullptr);

  // Ends a modal run with `result` (its loop ends when control returns to
  // it); hides a modeless dialog.
  void EndDialog(int result);
  bool modal_running() const { return modal_running_; }
  int modal_result() const { return result_; }

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx);
  // Loads (FALSE) or saves and validates (TRUE) the members bound in
  // DoDataExchange. FALSE when validation failed (the user was told).
  BOOL UpdateData(BOOL save_and_validate = TRUE);

  // The default push button (DM_SETDEFID); GetDefID answers
  // MAKELONG(id, DC_HASDEFID), or 0 when none was set (Return then sends IDOK).
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl();
  void PrevDlgCtrl();
  void MapDialogRect(RECT* rect) const;

  UINT template_id() const { return template_id_; }
  // The module whose resources hold the template (default: the lookup
  // order of resources.h).
  void SetResourceModule(HMODULE module) { module_ = module; }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  const MessageMap* GetMessageMap() const override;

 protected:
  // Makes the window and controls (not yet initialised); a top-level one is
  // listed under window_kind_ for automation. False when the template or a
  // control failed.
  bool BuildFromTemplate(const DialogResource& res, CWnd* owner, DWORD extra_style,
                         bool child);
  // Makes one control of the template; may be overridden.
  virtual CWnd* CreateTemplateControl(const ControlResource& control, const RECT& rect);
  const DialogResource* ResolveTemplate() const;
  int RunModalLoop();
  // Sends WM_INITDIALOG, centres the dialog as the framework does and
  // places the first focus by its answer.
  void InitDialog();
  void set_window_kind(mfd::ui::WindowKind kind) { window_kind_ = kind; }
  void SetTemplate(const DialogResource* dialog_template) {
    template_ = dialog_template;
    template_id_ = dialog_template != nullptr ? dialog_template->id : 0;
  }

  CWnd* m_pParentWnd;

 private:
  UINT template_id_ = 0;
  const DialogResource* template_ = nullptr;
  HMODULE module_ = nullptr;
  UINT default_id_ = 0;
  bool modal_running_ = false;
  bool ended_ = false;
  int result_ = 0;
  mfd::ui::WindowKind window_kind_ = mfd::ui::WindowKind::kDialog;

  void CentreIfLeftInPlace(const RECT& placed);
};

// Builds a dialog template in code (for message boxes, file dialogs and
// tests). Strings are held by the builder, which must outlive its use.
class DialogTemplateBuilder {
 public:
  DialogTemplateBuilder(UINT id, std::string caption, short cx, short cy,
                        DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  DialogTemplateBuilder& Add(int id, std::string class_name, std::string text,
                             short x, short y, short cx, short cy, DWORD style,
                             std::string clsid = {});
  // A new size in dialog units (controls stay where they are).
  DialogTemplateBuilder& Resize(short cx, short cy);
  short cx() const { return resource_.cx; }
  short cy() const { return resource_.cy; }
  const DialogResource* get();

 private:
  struct Control {
    int id;
    std::string class_name, text, clsid;
    short x, y, cx, cy;
    DWORD style;
  };
  std::string caption_;
  DialogResource resource_{};
  std::vector<Control> controls_;
  std::vector<ControlResource> built_;
};

// A modeless dialog's share of its owner's message loop: a message for
// `dialog` or one of its controls is handled as the dialog's own loop would
// (Tab, Return, Escape and "&" mnemonics by the dialog keys, anything else
// dispatched); TRUE when it was such a message, FALSE (nothing done) for
// any other window's message.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
