#pragma once
// The back ends that print for real, both through Qt's printing (QPrinter + QPainter).
#include <QString>

#include "platform/print/Printer.h"

class QPrinter;

namespace platform::print {

// The default printer of the printing system (CUPS: `lpoptions -d`, or the server's default).
class DefaultPrinterBackend : public Backend {
 public:
  QString deviceName() override;
  QPageLayout pageLayout() override;
  bool send(const Document& doc, QString& reason) override;
  bool sendsBesideWindowThread() const override { return true; }
};

// One PDF file per document. Given a folder, each document becomes a new file
// "zedra-<date>-<time>.pdf" there; given a file name ending ".pdf", each document replaces
// that file. The file appears whole or not at all.
class PdfBackend : public Backend {
 public:
  explicit PdfBackend(QString target) : target_(std::move(target)) {}
  QString deviceName() override;
  QPageLayout pageLayout() override;
  bool send(const Document& doc, QString& reason) override;
  bool sendsBesideWindowThread() const override { return true; }
  // The file the last document went to.
  QString lastFile() const { return last_; }

 private:
  QString fileForNext();
  QString target_;
  QString last_;
};

// Draws a document on a printer that has begun; false when a page could not be started.
bool render(const Document& doc, QPrinter& printer, QString& reason);

}  // namespace platform::print
