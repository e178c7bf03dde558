/*
 * Parses INI text into sections of lines, finds and changes key values, and writes the text back.
 * Parse splits the text with SplitLines and sorts each trimmed line into a comment, a section
 * header, a key or some other line. FindKey serves both Value and SetValue, comparing names with
 * SameName. Lines before the first header go to a headerless section that FindKey never searches.
 */
#include "settings/settings_ini.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace quillbox {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Only spaces and tabs are trimmed; line ends never reach here because SplitLines cuts them off.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Only a matching pair is removed: "a" in double quotes gives a, while a lone quote or mismatched
// quotes stay as they are.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Splits at CRLF, LF or lone CR; a final line end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // Only CR followed by LF counts as one line end, so a, CR, CR, b gives three lines: "a", an
    // empty one and "b".
    const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  return lines;
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  document.sections_.push_back({});
  for (const std::string_view raw : SplitLines(text)) {
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    std::vector<Line>& lines = document.sections_.back().lines;
    if (line.front() == ';') {
      // Comments and other lines keep their raw text, leading blanks included, and are written
      // back unchanged.
      lines.push_back(Line::Other(raw));
    } else if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // A header opens a new section even when one of the same name came earlier; "[]" gives a
      // section with an empty name.
      document.sections_.push_back(Section::Named(Trim(line.substr(1, line.size() - 2))));
    } else if (const std::size_t equals = line.find('=');
               equals != std::string_view::npos && !Trim(line.substr(0, equals)).empty()) {
      // The split is at the first "=", so "a=b=c" gives key a and value b=c; the spacing around
      // "=" is not kept.
      lines.push_back(Line::Key(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))));
    } else {
      lines.push_back(Line::Other(raw));
    }
  }
  return document;
}

const IniDocument::Line* IniDocument::FindKey(std::string_view section,
                                              std::string_view key) const {
  for (const Section& candidate : sections_) {
    // Sections of the same name are searched in order and the first matching key wins, so a
    // duplicate key further on is never read or set.
    if (!candidate.hasHeader || !SameName(candidate.name, section)) continue;
    for (const Line& line : candidate.lines) {
      if (line.isKey && SameName(line.key, key)) return &line;
    }
  }
  return nullptr;
}

IniDocument::Line* IniDocument::FindKey(std::string_view section, std::string_view key) {
  return const_cast<Line*>(std::as_const(*this).FindKey(section, key));
}

std::string IniDocument::Value(std::string_view section, std::string_view key) const {
  const Line* line = FindKey(section, key);
  return line == nullptr ? std::string() : std::string(Unquote(line->value));
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw std::system_error(EINVAL, std::generic_category(),
                            "a settings value cannot hold a line break");
  }
  if (Line* line = FindKey(section, key)) {
    line->value = value;
    return;
  }
  auto target = std::ranges::find_if(sections_, [&](const Section& candidate) {
    return candidate.hasHeader && SameName(candidate.name, section);
  });
  if (target == sections_.end()) {
    sections_.push_back(Section::Named(section));
    target = std::prev(sections_.end());
  }
  target->lines.push_back(Line::Key(key, value));
}

std::string IniDocument::Text() const {
  std::string text;
  bool first = true;
  for (const Section& section : sections_) {
    // An empty headerless section is skipped, so the text does not begin with a blank line.
    if (!section.hasHeader && section.lines.empty()) continue;
    // A CRLF before every section but the first gives the single blank line between sections.
    if (!first) text += "\r\n";
    first = false;
    if (section.hasHeader) text += "[" + section.name + "]\r\n";
    for (const Line& line : section.lines) {
      text += line.isKey ? line.key + "=" + line.value : line.text;
      text += "\r\n";
    }
  }
  return text;
}

}  // namespace quillbox
