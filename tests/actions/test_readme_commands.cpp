// The README's tables of commands list the command table's rows: the
// buttons by their captions in the order the window shows them, the rows
// without a button by name and short name, so a command added, renamed or
// dropped in the table cannot leave the user guide behind.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actions/Commands.h"
#include "core/Algorithms.h"

namespace pelorin {
namespace {

// The first cell of every body row of the table under `heading`.
std::vector<std::string> FirstCellsOfTableUnder(const std::string& text,
                                                const std::string& heading) {
  std::vector<std::string> cells;
  std::istringstream in(text);
  std::string line;
  bool under = false;
  int tableLine = 0;
  while (std::getline(in, line)) {
    if (line.rfind('#', 0) == 0) {
      if (under) break;  // the next heading ends the section
      under = line == heading;
      continue;
    }
    if (!under || line.rfind('|', 0) != 0) continue;
    if (++tableLine <= 2) continue;  // the header row and its rule
    const size_t end = line.find('|', 1);
    std::string cell = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    cell.erase(0, cell.find_first_not_of(' '));
    cell.erase(cell.find_last_not_of(' ') + 1);
    cells.push_back(cell);
  }
  return cells;
}

TEST(Readme, CommandTablesListEveryCommandInTableOrder) {
  std::ifstream file(PELORIN_SOURCE_DIR "/README.md");
  ASSERT_TRUE(file) << PELORIN_SOURCE_DIR "/README.md: cannot be read";
  std::stringstream text;
  text << file.rdbuf();
  // The buttons by their captions; the rows without a button by their name
  // and the short name the command line and Python know them by.
  std::vector<std::string> captions;
  std::vector<std::string> withoutButton;
  for (const Command& c : Commands()) {
    if (c.HasButton()) {
      captions.emplace_back(c.caption);
    } else {
      const Algorithm* a = FindAlgorithm(c.name);
      ASSERT_NE(a, nullptr) << c.name << " has no button and no catalogue entry";
      withoutButton.push_back(std::string(c.name) + " (" + std::string(a->shortName) + ")");
    }
  }
  EXPECT_EQ(FirstCellsOfTableUnder(text.str(), "### The commands"), captions)
      << "README.md's table under \"### The commands\" and actions/Commands.cpp disagree";
  EXPECT_EQ(FirstCellsOfTableUnder(text.str(), "### The algorithms without a button"),
            withoutButton)
      << "README.md's table under \"### The algorithms without a button\" and the command "
         "table disagree";
}

}  // namespace
}  // namespace pelorin
