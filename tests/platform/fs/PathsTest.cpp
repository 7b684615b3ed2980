#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/fs/Fs.h"

namespace fs = platform::fs;

namespace {

class FsPaths : public testsupport::ZedraTest {};

TEST_F(FsPaths, WritesAndReadsBackThroughDriveC) {
  fs::MkDir("C:\\ZEDRA");
  fs::writeAtomic("C:\\ZEDRA\\RESET.DTA", "1\r\n");
  EXPECT_EQ(fs::readAll("c:\\zedra\\reset.dta"), QByteArray("1\r\n"));
}

}  // namespace
