#pragma once
// Ground of the template tool tests (export, import, erase, copy data, remove spots,
// printouts): the template folder, template files written as the editor writes them, and
// drives that come and go.
#include <QDir>
#include <QFile>
#include <filesystem>

#include "WindowTestKit.h"
#include "platform/fs/Fs.h"
#include "records/Paths.h"
#include "records/Templates.h"

namespace templatestest {

namespace paths = records::paths;
using records::TemplateRecord;

class ToolsTest : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    makeDir(paths::TemplateDir());
  }

  static void put(const QString& name, const QList<TemplateRecord>& entries) { records::writeTemplate(name, entries); }
  static QByteArray bytesOf(const QString& winPath) { return testsupport::readHostFile(winPath); }
  static QByteArray templateBytes(const QString& name) { return bytesOf(paths::TemplateDir() + "\\" + name); }
  // A drive mapped to a folder named `label` (the drive list shows "a: [label]").
  std::filesystem::path labelledDrive(QChar letter, const QString& label) {
    const std::filesystem::path target = std::filesystem::path(dataHome->path().toStdString()) / label.toStdString();
    std::filesystem::create_directories(target);
    std::filesystem::create_directories(platform::fs::driveFolder('C').parent_path());
    std::filesystem::create_directory_symlink(target, platform::fs::driveFolder(letter));
    return target;
  }
  // A file whose name the file layer would take as a pattern, made on the host.
  static void hostFile(const QString& winFolder, const std::string& name, const QByteArray& bytes) {
    QFile f(QString::fromStdString((std::filesystem::path(testsupport::hostPath(winFolder).toStdString()) / name).string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The box titles shown so far.
  static QStringList titles() {
    QStringList out;
    for (const auto& b : boxes().transcript()) out << b.title;
    return out;
  }
};

}  // namespace templatestest
