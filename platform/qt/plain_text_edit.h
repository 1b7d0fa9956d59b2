// A multi-line text edit that offers and takes plain text only: a copy puts the selection on
// the clipboard as plain text alone (the toolkit would also offer it as rich text, which it
// renders on demand, at a cost that grows with the text), and a paste or a drop takes the
// plain text of what comes in, only when there is some.
#pragma once

#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace tarsil {

class PlainTextEdit : public QPlainTextEdit {
 public:
  explicit PlainTextEdit(QWidget* parent) : QPlainTextEdit(parent) {}
  PlainTextEdit(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {}

  // The plain text a paste, a drop or the selection brings; empty when the clipboard is
  // empty, its owner has gone or it holds no text.
  static QString incomingText(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) return {};
    return source->text();
  }

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;
    // The paragraph separators of the document's selection become line breaks.
    data->setText(textCursor().selection().toPlainText());
    return data;
  }
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return !incomingText(source).isEmpty();
  }
  // The toolkit's own insertion fails on a clipboard with no owner.
  void insertFromMimeData(const QMimeData* source) override {
    const QString text = incomingText(source);
    if (text.isEmpty()) return;
    textCursor().insertText(text);
    ensureCursorVisible();
  }
};

}  // namespace tarsil
