/*
 * Table tests for the two pure string functions behind download names: one turns a suggested name
 * into a single safe file name, the other adds a counter to a name.
 */
#include "download_names.h"

#include <gtest/gtest.h>

namespace quillo::shell {
namespace {

TEST(SafeDownloadName, KeepsOrdinaryNamesAndMakesTheRestNameOneFileInTheFolder) {
  // For "../../etc/passwd", turning each slash into an underscore gives ".._.._etc_passwd", and
  // dropping the leading dots leaves "_.._etc_passwd". The NUL case passes its length, 8, because
  // a plain literal would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"notes.txt", "notes.txt"},
      {"Sarv – draft 2.wav", "Sarv – draft 2.wav"},
      {"a..b.txt", "a..b.txt"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"/etc/passwd", "_etc_passwd"},
      {"dir\\file.txt", "dir_file.txt"},
      {"..", "download"},
      {".", "download"},
      {"...", "download"},
      {".bashrc", "bashrc"},
      {"", "download"},
      {"   ", "download"},
      {"line\nbreak\t.txt", "line_break_.txt"},
      {std::string("nul\0.txt", 8), "nul_.txt"},
  };
  for (const auto& [suggested, safe] : cases) EXPECT_EQ(safe_download_name(suggested), safe) << suggested;
}

TEST(NumberedName, PutsTheNumberBeforeTheLastExtension) {
  // Zero leaves the name alone. The leading dot of ".profile" starts no extension, so its number
  // goes at the end.
  const std::tuple<std::string, int, std::string> cases[] = {
      {"notes.txt", 0, "notes.txt"},       {"notes.txt", 1, "notes (1).txt"},
      {"notes.txt", 12, "notes (12).txt"}, {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"README", 1, "README (1)"},         {".profile", 1, ".profile (1)"},
      {"trailing.", 1, "trailing (1)."},
  };
  for (const auto& [name, n, numbered] : cases) EXPECT_EQ(numbered_name(name, n), numbered) << name << " " << n;
}

}  // namespace
}  // namespace quillo::shell
