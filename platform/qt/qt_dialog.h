// A dialog template made a QDialog, driven by its dialog procedure.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/resources.h"

class QButtonGroup;

namespace tarsil {

class QtDialog final : public QDialog, public DialogControls {
 public:
  QtDialog(QWidget* parent, const DialogTemplate& dialogTemplate, DialogProcedure& procedure,
           const ResourceSet& resources);

  // Initialises the controls through the procedure and runs the dialog modally.
  int run();
  // The widget of a control, or nullptr (tests).
  QWidget* control(int id) const;
  // Every control whose text is shown cut or runs into another control, one line each
  // naming it; empty when every text shows whole.
  std::vector<std::string> cutTexts() const;
  // Dialog units in pixels at the dialog's font: a quarter of the average width of its
  // letters across, an eighth of its height down.
  static double averageLetterWidth(const QFont& font);
  int horizontalPixels(int units) const;
  int verticalPixels(int units) const;

  // DialogControls
  WindowHandle handle() const override;
  int templateId() const override { return template_.id; }
  void setCaption(std::string_view caption) override;
  std::string caption() const override;
  void setText(int id, std::string_view text) override;
  std::string text(int id) const override;
  void selectAllText(int id) override;
  void setChecked(int id, bool checked) override;
  bool isChecked(int id) const override;
  void checkRadio(int first, int last, int id) override;
  void enable(int id, bool enabled) override;
  bool isEnabled(int id) const override;
  void show(int id, bool visible) override;
  bool isVisible(int id) const override;
  void setFocus(int id) override;
  void clearItems(int id) override;
  int addItem(int id, std::string_view text) override;
  void removeItem(int id, int index) override;
  int itemCount(int id) const override;
  std::string itemText(int id, int index) const override;
  void selectItem(int id, int index) override;
  int selectedIndex(int id) const override;
  void setItemSelected(int id, int index, bool selected) override;
  bool isItemSelected(int id, int index) const override;
  void invalidate() override { update(); }
  void endDialog(int result) override;

 protected:
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Control {
    ControlTemplate spec;
    QWidget* widget = nullptr;
    QButtonGroup* radioGroup = nullptr;
  };
  std::vector<Control> laidOut_;  // every control in template order, statics included
  void build();
  QWidget* makeControl(const ControlTemplate& spec);
  void send(int id, Notification notification);
  void pressDefault();  // Return: the default button, or OK when there is none
  const Control* find(int id) const;

  const DialogTemplate& template_;
  DialogProcedure& procedure_;
  const ResourceSet& resources_;
  std::map<int, Control> controls_;
  std::map<QObject*, int> editIds_;
  bool ended_ = false;
  int result_ = 0;
  bool hasDefaultButton_ = false;
  bool editFocused_ = false;  // an edit field has had the keyboard since the dialog opened
  int menuBarHeight_ = 0;  // the dialog's own menu bar above its controls
  std::multimap<int, QAction*> menuActions_;
};

}  // namespace tarsil
