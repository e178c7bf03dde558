/*
 * Builds the share page in one string: the fixed head with styles, header controls and the upload
 * and download scripts, then a nested list walked down from the send folder, then the closing
 * tags. TreeBuilder appends to the caller's string while it recurses, listing each folder's files
 * before its subfolders, with a download link per file and, per folder, a zip link followed by
 * that folder's own list. Every name goes through page_text in the form its place needs:
 * path-encoded inside the URL, argument-escaped as the save-as string and text-escaped as the
 * visible label. A stack of folder ids keeps a folder reached again below itself from being walked
 * again.
 */
#include "page/share_page.h"

#include <optional>
#include <string_view>
#include <vector>

#include "host/folder_listing.h"
#include "host/local_path.h"
#include "page/page_text.h"

namespace quillbox {
namespace {

// Everything before the listing: styles, fixed header and the two scripts, joined without breaks.
constexpr std::string_view kPageHead =
    "<style>"
    "body { font-size: 20px; line-height: 1.6; margin:0; padding:0; }"
    "a { font-size: 20px; }"
    "li { margin-bottom: 8px; }"
    "input[type=\"file\"], .header-btn {"
    "  width:100%;"
    "  padding:12px;"
    "  font-size:20px;"
    "  border:1px solid #ccc;"
    "  border-radius:5px;"
    "  background:white;"
    "}"
    ".upload-btn { background:#4caf50; color:white; }"
    ".zip-btn { background:#2196F3; color:white; }"
    "@media (min-width: 600px) {"
    "  .header-buttons { flex-direction: row; align-items:center; }"
    "  input[type=\"file\"], .header-btn {"
    "    width:auto;"
    "    padding:10px 20px;"
    "    font-size:18px;"
    "  }"
    "}"
    "@media (max-width: 599px) {"
    "  .header-buttons { flex-direction: column; align-items:stretch; }"
    "}"
    ".header-btn {"
    "  box-shadow: 0px 3px 6px rgba(0,0,0,0.25);"
    "  transition: all 0.1s ease-in-out;"
    "}"
    ".header-btn:hover {"
    "  box-shadow: 0px 5px 10px rgba(0,0,0,0.30);"
    "  transform: translateY(-1px);"
    "}"
    ".header-btn:active {"
    "  box-shadow: 0px 1px 3px rgba(0,0,0,0.20);"
    "  transform: translateY(1px);"
    "  filter: brightness(85%);"
    "}"
    "</style>"
    "<div id=\"fixedHeader\" style=\"position:fixed;top:0;left:0;width:100%;"
    "background:white;z-index:999;padding:10px;border-bottom:1px solid #ccc;\">"
    "<div class=\"header-row\" style=\"display:flex;gap:10px;flex-wrap:wrap;\">"
    "<input type=\"file\" id=\"uploadFile\" class=\"header-btn\">"
    "<button onclick=\"uploadWithProgress()\" class=\"header-btn upload-btn\">アップロード</button>"
    "</div>"
    "<div class=\"header-row\" style=\"display:flex;gap:10px;flex-wrap:wrap;margin-top:10px;\">"
    "<button onclick=\"downloadWithProgress('/downloadzip/all.zip','all.zip');\" "
    "class=\"header-btn zip-btn\">📦 全ファイルをZIPにまとめてダウンロード</button>"
    "</div>"
    "<div id=\"progressBox\" style=\"width:100%;background:#eee;border-radius:5px;height:18px;"
    "margin-top:10px;\">"
    "<div id=\"progressBar\" style=\"width:0%;height:100%;background:#2196F3;border-radius:5px;\">"
    "</div>"
    "</div>"
    "</div>"
    "<script>"
    "function uploadWithProgress() {"
    "document.getElementById(\"progressBar\").style.background = \"#4caf50\";"
    "const fileInput = document.getElementById(\"uploadFile\");"
    "if (!fileInput.files.length) { alert(\"ファイルを選択してください\"); return; }"
    "const file = fileInput.files[0];"
    "const formData = new FormData();"
    "formData.append(\"file\", file);"
    "const xhr = new XMLHttpRequest();"
    "xhr.open(\"POST\", \"/upload\");"
    "xhr.upload.onprogress = function(e) {"
    "if (e.lengthComputable) {"
    "const percent = Math.floor((e.loaded / e.total) * 100);"
    "document.getElementById(\"progressBar\").style.width = percent + \"%\";"
    "}"
    "};"
    "xhr.onload = function() {"
    "if (xhr.status === 200) {"
    "alert(\"アップロード完了: \" + file.name);"
    "document.getElementById(\"progressBar\").style.width = \"100%\";"
    "} else {"
    "alert(\"アップロード失敗\");"
    "}"
    "};"
    "xhr.send(formData);"
    "}"
    "</script>"
    "<script>"
    "async function downloadWithProgress(url, filename) {"
    "document.getElementById(\"progressBar\").style.background = \"#2196F3\";"
    "document.getElementById(\"progressBar\").style.width = \"0%\";"
    "const response = await fetch(url);"
    "const reader = response.body.getReader();"
    "const contentLength = +response.headers.get(\"Content-Length\");"
    "let receivedLength = 0;"
    "let chunks = [];"
    "while (true) {"
    "const {done, value} = await reader.read();"
    "if (done) break;"
    "chunks.push(value);"
    "receivedLength += value.length;"
    "const percent = Math.floor((receivedLength / contentLength) * 100);"
    "document.getElementById(\"progressBar\").style.width = percent + \"%\";"
    "}"
    "const blob = new Blob(chunks);"
    "const link = document.createElement(\"a\");"
    "link.href = URL.createObjectURL(blob);"
    "link.download = filename;"
    "link.click();"
    "};"
    "</script>"
    "<div style=\"margin-top:150px;\">";

// Closes the margin div that the head leaves open, then body and html.
constexpr std::string_view kPageTail =
    "</div>"
    "</body></html>";

// Writes into the page it is given; ancestors_ holds the ids of the folders on the current walk,
// from the send folder down to the one being listed.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::string& page) : page_(page) {}

  // Appends the listing of the folder at dir (ending in the path delimiter), whose path relative
  // to the send folder is relDir ("" for the send folder itself, else ending in "/").
  void BuildTree(const std::string& dir, const std::string& relDir) {
    page_ += "<ul>";
    // An unreadable folder gives no listing and leaves an empty "<ul></ul>" in its place.
    const std::optional<FolderListing> listing = ListFolder(dir);
    // A folder reached again below itself (a link back up the tree) is listed, but not walked
    // again.
    if (listing && !IsAncestor(listing->id)) {
      // A folder without an id cannot be recognized when met again, so it is walked without being
      // pushed; the pop below makes the same test, so the stack stays balanced.
      if (listing->id) ancestors_.push_back(*listing->id);
      for (const FolderEntry& entry : listing->entries) {
        // Files first, in the order the listing gives them; folders follow in a second pass, so a
        // folder's files come before its subfolders.
        if (entry.kind == FolderEntry::Kind::kFile) AppendFileItem(entry, relDir);
      }
      // Hidden folders are neither listed nor walked.
      for (const FolderEntry& entry : listing->entries) {
        if (entry.kind == FolderEntry::Kind::kFolder) AppendFolderItem(dir, entry, relDir);
      }
      if (listing->id) ancestors_.pop_back();
    }
    // Written also when the folder could not be read or was already on the walk, so every "<ul>"
    // is closed.
    page_ += "</ul>";
  }

 private:
  void AppendFileItem(const FolderEntry& entry, const std::string& relDir) {
    // The href is a script call: its first argument is the request path, its second the save-as
    // name, both in single quotes.
    page_ += "<li><a href=\"javascript:downloadWithProgress('/download/";
    AppendPathEncoded(page_, relDir);
    // e.g. relDir "docs/" and name "a b.txt" give "/download/docs/a%2520b.txt", which the browser
    // decodes once to "/download/docs/a%20b.txt" before the script fetches it.
    AppendPathEncoded(page_, entry.name);
    page_ += "','";
    // The save-as name is the file's own name, without its folder.
    AppendArgumentEscaped(page_, entry.name);
    page_ += "')\">";
    AppendTextEscaped(page_, entry.name);
    // The size sits between full-width parentheses, e.g. "（1.5 KB）".
    page_ += "</a>（";
    AppendSizeText(page_, entry.size);
    page_ += "）</li>";
  }

  void AppendFolderItem(const std::string& dir, const FolderEntry& entry,
                        const std::string& relDir) {
    page_ += "<li><b>";
    AppendTextEscaped(page_, entry.name);
    page_ += "</b> <a href=\"javascript:downloadWithProgress('/downloadzipfolder/";
    AppendPathEncoded(page_, relDir);
    AppendPathEncoded(page_, entry.name);
    // ".zip" follows the encoded name, so both the request path and the save-as name end in it,
    // e.g. "docs" gives "/downloadzipfolder/docs.zip" and "docs.zip".
    page_ += ".zip','";
    AppendArgumentEscaped(page_, entry.name);
    page_ += ".zip')\">[ZIP]</a>";
    // dir grows by the native delimiter for the file system and relDir by "/" for the URL, e.g.
    // "C:\share\" and folder "docs" give "C:\share\docs\" and "docs/".
    BuildTree(dir + entry.name + PathDelimiter(), relDir + entry.name + "/");
    // Closed after the nested list, so a subfolder's list sits inside its folder's item.
    page_ += "</li>";
  }

  // A folder without an id is never taken for an ancestor; the others are compared one by one
  // along the stack, whose length is the depth of the walk.
  bool IsAncestor(const std::optional<FolderId>& id) const {
    if (!id) return false;
    for (const FolderId& ancestor : ancestors_) {
      if (ancestor == *id) return true;
    }
    return false;
  }

  // A reference to the caller's string, so TreeBuilder must not outlive it.
  std::string& page_;
  std::vector<FolderId> ancestors_;
};

}  // namespace

std::string GenerateFileListHTML(const std::string& BaseDir) {
  std::string page;
  // The fixed parts plus 4096 bytes for the listing; a longer listing simply grows the string.
  page.reserve(kPageHead.size() + kPageTail.size() + 4096);
  page += kPageHead;
  // The send folder has relative path "", so its own files link as "/download/NAME".
  TreeBuilder(page).BuildTree(BaseDir, "");
  page += kPageTail;
  return page;
}

}  // namespace quillbox
