#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

// An INI text held line by line, so that a rewrite keeps what the user wrote: comments and
// unknown lines stay in place, keys stay where they were. Section and key names match without
// regard to ASCII letter case. Blank lines are dropped; one blank line separates sections.
class IniDocument {
 public:
  // text is UTF-8; lines may end in CRLF, LF or CR.
  static IniDocument Parse(std::string_view text);

  // The value with blanks trimmed and one pair of matching quotes removed; empty when the
  // section or key is missing.
  std::string Value(std::string_view section, std::string_view key) const;

  // Sets the value exactly as given; a missing key is added at the end of its section, a missing
  // section at the end of the text. Throws std::system_error (EINVAL) for a value holding a line
  // break or NUL, which would spill into lines of its own.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);

  // The whole text, every line ending in CRLF.
  std::string Text() const;

 private:
  struct Line {
    static Line Other(std::string_view text) { return {false, std::string(text), {}, {}}; }
    static Line Key(std::string_view key, std::string_view value) {
      return {true, {}, std::string(key), std::string(value)};
    }
    bool isKey = false;
    std::string text;  // the line as read, for comments and other non-key lines
    std::string key;
    std::string value;  // trimmed, quotes kept
  };
  struct Section {
    static Section Named(std::string_view name) { return {std::string(name), true, {}}; }
    std::string name;
    bool hasHeader = false;  // false only for the lines before the first section
    std::vector<Line> lines;
  };

  Line* FindKey(std::string_view section, std::string_view key);
  const Line* FindKey(std::string_view section, std::string_view key) const;

  std::vector<Section> sections_;
};

}  // namespace quillbox
