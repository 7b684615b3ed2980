// Many files of one folder read by name, and read ahead.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FsFixture.h"
#include "platform/fs/Background.h"

namespace fstest {
namespace {

TEST_F(FsIo, AFolderReaderAnswersAsReadAllOfEachPath) {
  fs::MkDir("C:\\ZDDATA");
  fs::MkDir("C:\\ZDDATA\\SUB");
  fs::writeAtomic("C:\\ZDDATA\\M1.DAT", "\"187.4\",\"M1\"\r\n");
  fs::writeAtomic("C:\\ZDDATA\\l2.dat", "liner\r\n");
  fs::writeAtomic("C:\\ZDDATA\\TORN.DAT", "a\r\nb");  // an append under way
  fs::writeAtomic("C:\\ZDDATA\\SUB\\S1.DAT", "inner\r\n");
  fs::ChDir("C:\\");
  const char* folders[] = {"C:\\ZDDATA", "c:\\zddata", "ZDDATA", "C:\\ZDDATA\\", "C:\\", "C:\\NOWHERE", "Q:\\X", "C:\\..\\X"};
  const char* names[] = {"M1.DAT", "m1.dat", "L2.DAT", "TORN.DAT", "MISSING.DAT", "SUB", "SUB\\S1.DAT", "..", ".",
                         "*.DAT", "", "a:b", "ZDDATA\\M1.DAT"};
  for (const char* folder : folders) {
    fs::FolderReader reader{QString(folder)};
    for (const char* name : names) {
      const QString path = reader.pathOf(name);
      QByteArray expected, got;
      const int expectedError = errorOf([&] { expected = fs::readAll(path); });
      const int error = errorOf([&] { got = reader.read(name); });
      EXPECT_EQ(error, expectedError) << folder << " + " << name;
      EXPECT_EQ(got, expected) << folder << " + " << name;
    }
  }
  fs::FolderReader data{"C:\\ZDDATA"};
  EXPECT_EQ(data.pathOf("M1.DAT"), "C:\\ZDDATA\\M1.DAT");
  EXPECT_EQ(data.read("m1.dat"), QByteArray("\"187.4\",\"M1\"\r\n"));
  EXPECT_EQ(data.read("TORN.DAT"), QByteArray("a\r\nb"));
  // A test fault on a file or its folder reaches each read.
  fs::injectFault("C:\\ZDDATA\\M1.DAT", fs::DiskNotReady);
  EXPECT_EQ(errorOf([&] { data.read("M1.DAT"); }), fs::DiskNotReady);
  EXPECT_EQ(data.read("L2.DAT"), QByteArray("liner\r\n"));
  fs::injectFault("C:\\ZDDATA", fs::PermissionDenied);
  EXPECT_EQ(errorOf([&] { data.read("L2.DAT"); }), fs::PermissionDenied);
  fs::clearFaults();
  EXPECT_EQ(data.read("M1.DAT"), QByteArray("\"187.4\",\"M1\"\r\n"));
}

TEST_F(FsIo, AFolderReadAheadAnswersAsEachReadWouldWhateverTheCallerAsks) {
  // More names than the threads hold at a time, files missing and torn among them, names
  // asked out of order, passed over and never asked for, and a fault set midway.
  fs::MkDir("C:\\ZDDATA");
  const std::string folder = fs::resolve("C:\\ZDDATA").string();
  QStringList names;
  for (int i = 0; i < 5000; ++i) {
    const QString name = QStringLiteral("M%1.DAT").arg(i);
    names << name;
    if (i % 997 == 5) continue;  // listed, gone by now
    QFile f(QString::fromStdString(folder) + "/" + name);  // no sync: thousands of files
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(i % 1000 == 7 ? QByteArray("torn") : QByteArray::number(i) + "\r\n");
  }
  names.insert(100, "SUB\\X.DAT");
  names.insert(200, "m300.dat");
  const auto expect = [](fs::FolderReader& data, const QString& name) {
    QByteArray expected, got;
    const int expectedError = errorOf([&] { expected = fs::readAll(data.pathOf(name)); });
    EXPECT_EQ(errorOf([&] { got = data.read(name); }), expectedError) << name.toStdString();
    EXPECT_EQ(got, expected) << name.toStdString();
  };
  {
    fs::FolderReader data{"C:\\ZDDATA"};
    data.readAhead(names);
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (i % 50 == 3) continue;             // passed over
      if (i == 1500) expect(data, "M4999.DAT");  // out of order
      if (i == 3000) fs::injectFault("C:\\ZDDATA\\" + names[i + 1], fs::DiskNotReady);
      if (i == 3010) fs::clearFaults();
      expect(data, names[i]);
    }
  }
  {
    fs::FolderReader data{"C:\\ZDDATA"};
    data.readAhead(names);
    expect(data, names[0]);
    data.readAhead({"M9.DAT", "M8.DAT"});  // replaces the names
    expect(data, "M9.DAT");
    expect(data, "M8.DAT");
    data.readAhead(names);
  }  // ends with nearly every name unread
  // Kept threads all busy: the caller reads every name itself (a plain task never runs
  // on its caller, so none of these waits for this thread).
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::vector<std::unique_ptr<fs::BackgroundTask>> busy;
  for (int t = 0; t < fs::BackgroundTask::kThreads; ++t)
    busy.push_back(std::make_unique<fs::BackgroundTask>([&] {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return release; });
    }));
  {
    fs::FolderReader data{"C:\\ZDDATA"};
    data.readAhead(names);
    for (qsizetype i = 0; i < 300; ++i) expect(data, names[i]);
  }
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
}

}  // namespace
}  // namespace fstest
