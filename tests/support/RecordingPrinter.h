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
#include <sys/wait.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <vector>

#include "TestSupport.h"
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

// The pages of a PDF as pdftotext reads them at the fixed font's pitch, each as its lines:
// character columns come back as text columns (after the left margin's blanks).
inline QList<QStringList> pdfPages(const QString& file) {
  QList<QStringList> pages;
  const double pitch = geometryOf(fixedFamily(), 10).charWidth;
  testsupport::ChildProcess pdftotext({"pdftotext", "-fixed", QString::number(pitch), file, "-"});
  const QByteArray text = pdftotext.readUntil();
  const int status = pdftotext.wait();
  if (status == -1 || !WIFEXITED(status)) return pages;
  for (const QString& page : QString::fromUtf8(text).split('\f'))
    if (!page.trimmed().isEmpty()) pages << page.split('\n');
  return pages;
}

// Every line of a PDF, page after page.
inline QStringList pdfLines(const QString& file) {
  QStringList all;
  for (const QStringList& page : pdfPages(file)) all << page;
  return all;
}

// The first line that contains text; empty when none does.
inline QString lineWith(const QStringList& lines, const QString& text) {
  for (const QString& l : lines)
    if (l.contains(text)) return l;
  return {};
}

// The private queue's job file that was not among `before`: jobs reach the queue's folder a
// moment after they are sent, so this waits for one, bounded; empty when none came.
inline QString newQueueJob(const QString& jobs, const QStringList& before) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 60000) {
    for (const QString& name : QDir(jobs).entryList({"job-*.bin"}, QDir::Files))
      if (!before.contains(name)) return QDir(jobs).filePath(name);
    QThread::msleep(100);
  }
  return {};
}

}  // namespace platform::print::test
