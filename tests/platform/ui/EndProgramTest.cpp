// Ending the program at once: finalisers run, no window's close handling does.
#include "TestSupport.h"
#include "UiTesting.h"
#include "platform/ui/Ui.h"

namespace {

class Player : public ui::Form {
 public:
  int queryUnloads = 0, unloads = 0;
  void Quit_Click() { platform::endProgram(); }

 protected:
  void build() override {}
  void Form_QueryUnload(int&, int) override { ++queryUnloads; }
  void Form_Unload(int&) override { ++unloads; }
};

class EndProgramTest : public testsupport::ZedraTest {};

TEST_F(EndProgramTest, RunsTheFinalisersButNoCloseHandling) {
  auto& p = forms::get<Player>();
  p.show();
  std::vector<int> order;
  platform::addEndProgramFinaliser([&] { order.push_back(1); });
  const int removed = platform::addEndProgramFinaliser([&] { order.push_back(99); });
  platform::addEndProgramFinaliser([&] {
    order.push_back(2);
    throw std::runtime_error("a recording that cannot close");
  });
  platform::addEndProgramFinaliser([&] { order.push_back(3); });
  platform::removeEndProgramFinaliser(removed);

  EXPECT_THROW(p.Quit_Click(), platform::ProgramEnded);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1})) << "last registered first; one failing stops none";
  EXPECT_EQ(p.queryUnloads, 0);
  EXPECT_EQ(p.unloads, 0);
  EXPECT_TRUE(p.isLoaded());
}

TEST_F(EndProgramTest, ProgramEndedPassesThroughAStandardExceptionTrap) {
  bool trapped = false;
  auto handler = [&] {
    try {
      platform::endProgram();
    } catch (const std::exception&) {
      trapped = true;
    }
  };
  EXPECT_THROW(handler(), platform::ProgramEnded);
  EXPECT_FALSE(trapped);
}

}  // namespace
