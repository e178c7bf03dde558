// The page's three escaping rules must each read back to the original name, as the browser
// reads them: character references, then percent-decoding, then the script string.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "page/page_text.h"
#include "server/url_path.h"

namespace {

std::string ResolveReferences(std::string_view text) {
  static const std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [reference, character] : kReferences) {
        if (text.substr(i).starts_with(reference)) {
          out += character;
          i += reference.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Reads a single-quoted script string body: \\ \' and \uXXXX escapes.
std::string ReadScriptString(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') std::abort();  // an unescaped quote would end the string
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 1 >= text.size()) std::abort();
    if (text[i + 1] == 'u') {
      if (i + 5 >= text.size()) std::abort();
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 4)), nullptr, 16));
      i += 5;
    } else {
      out += text[i + 1];
      ++i;
    }
  }
  return out;
}

bool HasMarkup(std::string_view text) {
  return text.find_first_of("<>\"") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);

  const std::string text = quillbox::TextEscaped(name);
  if (HasMarkup(text) || text.find('\'') != std::string::npos) std::abort();
  if (ResolveReferences(text) != name) std::abort();

  // Paths: the browser decodes the link once, the server decodes the request once.
  const std::string path = quillbox::PathEncoded(name);
  if (HasMarkup(path) || path.find_first_of("'\\ ") != std::string::npos) std::abort();
  if (quillbox::DecodeUrlElement(quillbox::DecodeUrlElement(path)) != name) std::abort();

  const std::string argument = quillbox::ArgumentEscaped(name);
  if (HasMarkup(argument)) std::abort();
  const std::string afterAttribute = ResolveReferences(argument);
  const std::string afterUrl = quillbox::DecodeUrlElement(afterAttribute);
  if (ReadScriptString(afterUrl) != name) std::abort();
  return 0;
}
