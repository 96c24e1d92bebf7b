// The printer ports on the host: LPT1 and LPT2 reach the print spooler when
// one is on PATH, and are files of those names when none is.
#include "platform/pc/host_printer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc/emulated_pc.h"
#include "support/scratch_folder.h"

namespace paginex {
namespace {

using testing::ScopedVariable;
using testing::ScratchFolder;

TEST(PrinterName, IsLpt1OrLpt2InAnyCaseWithAColonOrBlanks) {
  for (const char* name : {"LPT1", "lpt2", "Lpt1:", "LPT2:", "LPT1  ", "lpt2: "}) {
    EXPECT_TRUE(IsPrinterName(name)) << name;
  }
  for (const char* name : {"LPT3", "LPT", "LPT1.TXT", "LPT1::", "PRN", " LPT1", "LPT1x", "", "dir/LPT1"}) {
    EXPECT_FALSE(IsPrinterName(name)) << name;
  }
}

class NoHost final : public PcHost {
 public:
  void KeyboardIdle(EmulatedPc&, bool) override {}
  void ClockRead(EmulatedPc&) override {}
  void RunProgram(EmulatedPc&, const std::string&, const std::string&) override {}
};

// A working folder with a bin folder of its own as the whole PATH; a fake
// spooler there files each job it is given as jobs/<its process id>.
class PrinterTest : public ::testing::Test {
 protected:
  PrinterTest() {
    std::filesystem::create_directory(folder.Path("bin"));
    std::filesystem::create_directory(folder.Path("jobs"));
  }

  void InstallSpooler(const std::string& command) {
    folder.WriteScript("bin/" + command, "/bin/cat > " + folder.Path("jobs").string() + "/$$");
  }

  std::vector<std::string> Jobs() const {
    std::vector<std::string> jobs;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("jobs"))) {
      jobs.push_back(folder.Read("jobs/" + entry.path().filename().string()));
    }
    return jobs;
  }

  void Print(DosResult file) {
    ASSERT_TRUE(file.ok);
    pc.WriteFile(file.value, reinterpret_cast<const uint8_t*>("Hello, "), 7);
    pc.WriteFile(file.value, reinterpret_cast<const uint8_t*>("printer\r\n"), 9);
    pc.CloseFile(file.value);
  }

  ScratchFolder folder;
  ScopedVariable path{"PATH", folder.Path("bin").string()};
  NoHost host;
  EmulatedPc pc{host, 3, 0, {}};
};

TEST_F(PrinterTest, EachOpeningIsOneJobForTheSpooler) {
  InstallSpooler("lp");
  Print(pc.CreateFile("lpt1:", 0));
  EXPECT_EQ(Jobs(), std::vector<std::string>{"Hello, printer\r\n"});
  Print(pc.OpenFile("LPT2", 2));
  EXPECT_EQ(Jobs().size(), 2u);
  EXPECT_FALSE(folder.Exists("lpt1:"));
  EXPECT_FALSE(folder.Exists("LPT2"));
}

TEST_F(PrinterTest, APortClosedWithNothingWrittenPrintsNothing) {
  InstallSpooler("lp");
  const DosResult file = pc.OpenFile("LPT1", 0);
  ASSERT_TRUE(file.ok);
  pc.CloseFile(file.value);
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(PrinterTest, LprServesWhenLpIsNotInstalled) {
  InstallSpooler("lpr");
  Print(pc.CreateFile("LPT1", 0));
  EXPECT_EQ(Jobs(), std::vector<std::string>{"Hello, printer\r\n"});
}

TEST_F(PrinterTest, WithoutASpoolerThePortIsAFileOfThatName) {
  for (const char* name : {"lpt1:", "LPT1", "lpt2  "}) {
    Print(pc.CreateFile(name, 0));
  }
  EXPECT_EQ(folder.Read("LPT1"), "Hello, printer\r\n");
  EXPECT_EQ(folder.Read("LPT2"), "Hello, printer\r\n");
  EXPECT_FALSE(folder.Exists("lpt1:"));
  EXPECT_FALSE(folder.Exists("lpt2"));
  EXPECT_TRUE(Jobs().empty());
}

// A spooler that refuses the job is a printer that failed: closing the port
// says so.
TEST_F(PrinterTest, AJobTheSpoolerRefusesFailsTheClose) {
  folder.WriteScript("bin/lp", "cat > /dev/null; exit 1");
  const DosResult file = pc.CreateFile("LPT1", 0);
  ASSERT_TRUE(file.ok);
  pc.WriteFile(file.value, reinterpret_cast<const uint8_t*>("x"), 1);
  const DosResult closed = pc.CloseFile(file.value);
  EXPECT_FALSE(closed.ok);
  EXPECT_EQ(closed.value, kDosWriteFault);
}

TEST_F(PrinterTest, AJobLeftOpenIsPrintedWhenThePcGoesAway) {
  InstallSpooler("lp");
  {
    EmulatedPc other(host, 3, 0, {});
    const DosResult file = other.CreateFile("LPT1", 0);
    ASSERT_TRUE(file.ok);
    other.WriteFile(file.value, reinterpret_cast<const uint8_t*>("left open"), 9);
  }
  EXPECT_EQ(Jobs(), std::vector<std::string>{"left open"});
}

}  // namespace
}  // namespace paginex
