// Whole-file reads.
#include <unistd.h>

#include <string>
#include <vector>

#include "FsFixture.h"

namespace fstest {
namespace {

TEST_F(FsIo, WholeReadsOfEverySizeComeBackByteForByte) {
  // Small files are read through a stack buffer, larger ones sized first: the sizes around
  // the change and well past it, with bytes that show any piece put in the wrong place.
  fs::MkDir("C:\\ZDDATA");
  fs::FolderReader data{"C:\\ZDDATA"};
  for (const int size : {0, 1, 8191, 8192, 8193, 16385, 100001}) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char(i % 251);
    if (size > 0) bytes[size - 1] = '\n';
    const QString name = QStringLiteral("F%1.DAT").arg(size);
    fs::writeAtomic(data.pathOf(name), bytes);
    EXPECT_EQ(fs::readAll(data.pathOf(name)), bytes) << size;
    EXPECT_EQ(data.read(name), bytes) << size;
  }
}

}  // namespace
}  // namespace fstest
