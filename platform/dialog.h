// Modal dialogs built from numbered templates and driven by a dialog procedure that
// reads and writes the controls by identifier.
#pragma once

#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/window_handle.h"

namespace tarsil {

// Why a control sent a command.
enum class Notification {
  kClicked,           // a push button, check box or radio button was pressed
  kSelectionChanged,  // a list box (with kStyleNotify) or a combo box changed its selection
  kDoubleClicked,     // a list box item was double-clicked (kStyleNotify)
  kTextChanged,       // an edit box's text was changed by the user
  kFocusLost,         // an edit box lost the keyboard focus
};

// The open dialog as its procedure sees it. Every call names a control by its identifier;
// an identifier the dialog does not have is ignored (reads give empty text, -1, false).
class DialogControls {
 public:
  virtual ~DialogControls() = default;

  virtual WindowHandle handle() const = 0;  // owner of the boxes and dialogs it opens
  virtual int templateId() const = 0;

  virtual void setCaption(std::string_view caption) = 0;
  virtual std::string caption() const = 0;

  // Texts of edits, statics, buttons and the edit part of combo boxes.
  virtual void setText(int id, std::string_view text) = 0;
  virtual std::string text(int id) const = 0;
  // Selects the whole text of an edit, so that what is typed there next replaces it.
  virtual void selectAllText(int id) = 0;

  // Check boxes and radio buttons.
  virtual void setChecked(int id, bool checked) = 0;
  virtual bool isChecked(int id) const = 0;
  // Checks `id` and clears every other radio button of first..last.
  virtual void checkRadio(int first, int last, int id) = 0;

  virtual void enable(int id, bool enabled) = 0;
  virtual bool isEnabled(int id) const = 0;
  virtual void show(int id, bool visible) = 0;
  virtual bool isVisible(int id) const = 0;
  virtual void setFocus(int id) = 0;

  // List and combo boxes; indices from 0, -1 for none.
  virtual void clearItems(int id) = 0;
  virtual int addItem(int id, std::string_view text) = 0;  // the index it took
  virtual void removeItem(int id, int index) = 0;
  virtual int itemCount(int id) const = 0;
  virtual std::string itemText(int id, int index) const = 0;
  virtual void selectItem(int id, int index) = 0;  // -1 clears the selection
  virtual int selectedIndex(int id) const = 0;
  // Multiple-selection list boxes.
  virtual void setItemSelected(int id, int index, bool selected) = 0;
  virtual bool isItemSelected(int id, int index) const = 0;

  // Repaints the dialog (its procedure's onPaint).
  virtual void invalidate() = 0;

  // Closes the dialog when the procedure returns; runDialog returns `result`.
  virtual void endDialog(int result) = 0;
};

class DialogProcedure {
 public:
  virtual ~DialogProcedure() = default;
  // The dialog is built and about to show: fill the controls.
  virtual void onInit(DialogControls& dialog) { (void)dialog; }
  // A control's command; kIdCancel also for the close box and Escape.
  // Returns true when handled. Nothing closes the dialog but endDialog.
  virtual bool onCommand(DialogControls& dialog, int id, Notification notification) = 0;
  // Drawing over the dialog's background, under its controls (graph dialogs).
  virtual void onPaint(DialogControls& dialog, Canvas& canvas) {
    (void)dialog;
    (void)canvas;
  }
};

}  // namespace tarsil
