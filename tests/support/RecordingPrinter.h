#pragma once
// Tests only: a printer back end that keeps each document as its pages of text lines.
// While a RecordingPrinter lives it is the program printer's back end.
//
//   platform::print::test::RecordingPrinter printer;          // "Test Printer"
//   form.Command3_Click();
//   ASSERT_EQ(printer.documents.size(), 1u);
//   EXPECT_EQ(printer.documents[0][1].at(0), QString(80, '^'));   // page 2, first line
//
// name "" is a machine without a default printer; failure makes the printer refuse the job.
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/print/Printer.h"

namespace platform::print::test {

class RecordingPrinter : public Backend {
 public:
  using Pages = QList<QStringList>;

  RecordingPrinter() { printer().setBackend(this); }
  ~RecordingPrinter() override {
    printer().KillDoc();
    printer().setBackend(nullptr);
  }
  RecordingPrinter(const RecordingPrinter&) = delete;
  RecordingPrinter& operator=(const RecordingPrinter&) = delete;

  QString name = QStringLiteral("Test Printer");
  QString failure;                 // when set, the job is refused with this reason
  QPageSize paper = QPageSize(QPageSize::Letter);
  std::vector<Pages> documents;    // every document sent, in order
  std::vector<Document> sent;      // the same, with fonts and paper

  QString deviceName() override { return name; }
  QPageLayout pageLayout() override { return standardLayout(paper); }
  bool send(const Document& doc, QString& reason) override {
    if (name.isEmpty()) {
      reason = QStringLiteral("No default printer is set up.");
      return false;
    }
    if (!failure.isEmpty()) {
      reason = failure;
      return false;
    }
    Pages pages;
    for (const auto& page : doc.pages) {
      QStringList lines;
      for (const auto& line : page.lines) lines << line.text;
      pages << lines;
    }
    documents.push_back(pages);
    sent.push_back(doc);
    return true;
  }

  // Every line of a document, pages one after the other.
  QStringList lines(std::size_t document = 0) const {
    QStringList all;
    if (document < documents.size())
      for (const auto& page : documents[document]) all << page;
    return all;
  }
};

}  // namespace platform::print::test
