#pragma once
// The application's printer, made on the first print, print set-up or
// preview: the Qt printer and the print state that printouts and views read
// to paginate (the pages being printed and the document's page range).
#include <QPrinter>
#include <functional>

class APXPrintOut;
class QWidget;

struct PrintState {
  int fromPage = -1;  // first page to print; -1: not set
  int toPage = -1;    // last page to print; -1: not set
  int minPage = 0;    // the document's first page
  int maxPage = 0;    // the document's last page
};

class korvanePrinter {
 public:
  // Asks the user how to print; false when cancelled. Replaceable so that
  // tests print to a file without a dialog.
  using Dialog = std::function<bool(QPrinter& printer, QWidget* owner)>;

  korvanePrinter();

  QPrinter& Device() { return device; }
  PrintState& State() { return state; }
  // No printer to print on. A job that failed earlier is not an error of the
  // printer: it was reported, and the next print may go through.
  bool HasError() const { return !device.isValid(); }
  // The printable page in printer pixels.
  QSize PageExtent() const;

  // Prints every page the printout has, after the print dialog when
  // `prompt`; false when the user cancelled or the printer failed. A failed
  // print is reported to the user ("Printer error").
  bool Print(QWidget* owner, APXPrintOut& printout, bool prompt);
  void Setup(QWidget* owner);

  Dialog printDialog;
  Dialog setupDialog;

 private:
  bool PrintPages(APXPrintOut& printout);

  QPrinter device;
  PrintState state;
};
