// Writes the manual page paginex.1 from its template: the key, escape and
// directive tables come from the bundled manual (docs/manual.txt) as its
// reader sees them on the screen, and each command's synopsis and options
// from the command's own help, so that neither is ever written twice.
//
//   man_page MANUAL TEMPLATE PAGINEX OUTPUT
//
// In the template, a line "@TABLE c@" stands for the manual's table that
// begins at the invisible mark "~#c", "@HELP args@" for the output of
// "PAGINEX args --help", and "@EACH SUBCOMMAND@" for a section of each
// subcommand that "PAGINEX help" lists, with its help.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A line of the manual as the viewer shows it, and the characters of the
// marks in it.
struct ShownLine {
  std::string text;
  std::string marks;
};

// Skips a directive's braced text: the bytes up to a "}" or the line's end.
std::size_t SkipBraced(std::string_view line, std::size_t i) {
  if (i >= line.size() || line[i] != '{') return i;
  const std::size_t close = line.find('}', i);
  return close == std::string_view::npos ? line.size() : close + 1;
}

// The tilde escapes as the viewer draws them: "~~" a tilde, a colour pair
// and a mark nothing, "~{" the brace alone, hidden text (~/O to ~/N) as
// blanks, directives nothing; any other tilde shows.
ShownLine Shown(std::string_view line) {
  ShownLine shown;
  bool hidden = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (c != '~' || (next != '~' && next != '{' && next != '/' && next != '#' && !IsHex(next))) {
      shown.text += hidden ? ' ' : c;
      ++i;
    } else if (next == '~') {
      shown.text += hidden ? ' ' : '~';
      i += 2;
    } else if (next == '{') {
      ++i;
    } else if (next == '#') {
      if (i + 2 < line.size()) shown.marks += line[i + 2];
      i += 3;
    } else if (next == '/') {
      const char directive = i + 2 < line.size() ? line[i + 2] : '\0';
      if (directive == 'O') hidden = true;
      if (directive == 'N') hidden = false;
      i += 3;
      if (directive == 'H' || directive == 'F' || directive == 'X') i = SkipBraced(line, i);
      if (directive == '{') i = SkipBraced(line, i - 1);
    } else {
      i += i + 2 < line.size() && IsHex(line[i + 2]) ? 3 : 1;
    }
  }
  return shown;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Column(const std::string& text, std::size_t from, std::size_t to) {
  return from < text.size() ? Trimmed(std::string_view(text).substr(from, to - from)) : "";
}

// Text for roff: backslashes and minus signs escaped, no line taken for a
// request.
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

struct Entry {
  std::string term;
  std::string description;
};

std::string TaggedParagraphs(const std::vector<Entry>& entries) {
  std::string roff;
  for (const Entry& entry : entries) {
    roff += ".TP\n\\fB" + Roff(entry.term) + "\\fR\n" + Roff(entry.description) + "\n";
  }
  return roff;
}

// Where each table's columns are on the screen: the term, then the
// description (a column shown in between, as in the escapes table, is the
// escape at work and is left out).
struct TableLayout {
  char mark;
  std::size_t term_from, term_to, description_from;
};

constexpr TableLayout kTables[] = {
    {'k', 6, 24, 24},   // the keys
    {'e', 6, 26, 40},   // the escapes
    {'d', 6, 20, 20},   // the directives
};

// The rows from the line with the table's mark down to the first empty one;
// a row with an empty term continues the description above it.
std::string ManualTable(const std::vector<ShownLine>& manual, char mark) {
  const TableLayout* layout = nullptr;
  for (const TableLayout& table : kTables) {
    if (table.mark == mark) layout = &table;
  }
  if (layout == nullptr) throw std::runtime_error(std::string("no layout for table ") + mark);
  std::size_t row = 0;
  while (row < manual.size() && manual[row].marks.find(mark) == std::string::npos) ++row;
  if (row == manual.size()) throw std::runtime_error(std::string("no mark ~#") + mark);
  std::vector<Entry> entries;
  for (; row < manual.size() && !Trimmed(manual[row].text).empty(); ++row) {
    const std::string& text = manual[row].text;
    const std::string term = Column(text, layout->term_from, layout->term_to);
    const std::string description = Column(text, layout->description_from, std::string::npos);
    if (term.empty() && !entries.empty()) {
      entries.back().description += " " + description;
    } else {
      entries.push_back({term, description});
    }
  }
  return TaggedParagraphs(entries);
}

std::string Output(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  return output;
}

// A command's help as roff: the usage lines as they stand, the paragraphs
// as text, and each indented "term  description" line (an option or a
// subcommand, continued by the more deeply indented lines below it) as a
// tagged paragraph.
std::string Help(const std::string& paginex, const std::string& arguments) {
  const std::vector<std::string> lines =
      Lines(Output("'" + paginex + "' " + arguments + " --help"));
  std::string roff;
  std::vector<Entry> entries;
  bool in_usage = false;
  const auto flush = [&] {
    roff += TaggedParagraphs(entries);
    entries.clear();
  };
  for (const std::string& line : lines) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (line.starts_with("usage: ") || (in_usage && indent != std::string::npos && indent > 0)) {
      if (!in_usage) roff += ".nf\n";
      in_usage = true;
      roff += Roff(Trimmed(line.starts_with("usage: ") ? line.substr(7) : line)) + "\n";
      continue;
    }
    if (in_usage) roff += ".fi\n";
    in_usage = false;
    if (indent == std::string::npos) {
      flush();
      roff += ".PP\n";
    } else if (indent == 2) {
      const std::size_t gap = line.find("  ", indent);
      entries.push_back({Trimmed(line.substr(0, gap)),
                         gap == std::string::npos ? "" : Trimmed(line.substr(gap))});
    } else if (indent > 2 && !entries.empty()) {
      entries.back().description += " " + Trimmed(line);
    } else {
      flush();
      roff += Roff(line) + "\n";
    }
  }
  if (in_usage) roff += ".fi\n";
  flush();
  return roff;
}

// A section for each subcommand in the list of "paginex help" (the lines
// "  NAME  summary"), but help itself.
std::string Subcommands(const std::string& paginex) {
  std::string roff;
  for (const std::string& line : Lines(Output("'" + paginex + "' help"))) {
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    if (name == "help") continue;
    roff += ".SS \"paginex " + name + "\"\n" + Help(paginex, name);
  }
  return roff;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: man_page MANUAL TEMPLATE PAGINEX OUTPUT\n";
    return 2;
  }
  try {
    std::vector<ShownLine> manual;
    for (const std::string& line : Lines(ReadFile(argv[1]))) manual.push_back(Shown(line));
    std::string page;
    for (const std::string& line : Lines(ReadFile(argv[2]))) {
      if (line.starts_with("@TABLE ") && line.size() == 9 && line.back() == '@') {
        page += ManualTable(manual, line[7]);
      } else if (line == "@EACH SUBCOMMAND@") {
        page += Subcommands(argv[3]);
      } else if (line.starts_with("@HELP") && line.back() == '@') {
        page += Help(argv[3], Trimmed(line.substr(5, line.size() - 6)));
      } else {
        page += line + "\n";
      }
    }
    std::ofstream out(argv[4], std::ios::binary);
    out << page;
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[4]);
  } catch (const std::exception& error) {
    std::cerr << "man_page: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
